// The null back end has no sound card: the core then keeps the sounds' time itself (a silent sink
// in real time, or the frames when headless), exactly as on a machine without one.
#include "platform/core/backend.h"

namespace platform::detail {

bool OpenOutputDevice(int, RenderCallback render) {
    render = nullptr;  // nothing will ever ask it for sound
    return false;
}

bool OpenQueuedOutputDevice(int) {
    return false;
}

void QueueOutput(const std::int16_t*, int) {}

int QueuedOutputFrames() {
    return 0;
}

void CloseOutputDevice() {}

}  // namespace platform::detail
