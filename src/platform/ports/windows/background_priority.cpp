#include "platform/jobs/background_priority.h"

#include <windows.h>

namespace platform::detail {

void LowerThisThreadsPriority() {
    // One step below the game thread, as nice 5 is on Linux; the scheduler still gives the worker
    // every moment the game thread leaves free.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace platform::detail
