#include "platform/core/data_path.h"

namespace platform::detail {

DataLayout ThisSystemLayout() {
    return DataLayout::kUnix;
}

}  // namespace platform::detail
