// Music decoded into memory takes megabytes a track. By default glibc raises its threshold for giving
// a block its own mapping each time such a block is freed, so later tracks come from the heap and
// what they leave behind stays resident: every visit to the sound room added to it. A fixed
// threshold gives every such block back when it is freed.
#include <malloc.h>

#include "platform/core/port.h"

namespace platform::detail {

void TuneAllocatorForLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

}  // namespace platform::detail
