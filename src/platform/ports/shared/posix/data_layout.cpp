/*
 * Reports the Unix data layout for the systems built with it.
 */
#include "platform/core/port.h"

namespace platform::detail {

DataLayout ThisSystemLayout() {
    return DataLayout::kUnix;
}

}  // namespace platform::detail
