#include "platform/jobs/background_priority.h"

namespace platform::detail {

// Windows' workers keep the game's priority, as they always have.
void LowerThisThreadsPriority() {}

}  // namespace platform::detail
