#include "platform/core/port.h"

namespace platform::detail {

// Unpacked from the zip: pic/, sound/ and fonts/ beside the executable.
DataLayout ThisSystemLayout() {
    return DataLayout::kBesideExecutable;
}

}  // namespace platform::detail
