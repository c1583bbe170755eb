// Other C libraries' allocators are left as they are.
#include "platform/core/system_specific.h"

namespace platform::detail {

void TuneAllocatorForLargeBlocks() {}

}  // namespace platform::detail
