// Other C libraries' allocators are left as they are.
#include "platform/core/port.h"

namespace platform::detail {

void TuneAllocatorForLargeBlocks() {}

}  // namespace platform::detail
