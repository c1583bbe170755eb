/*
 * Starts the platform headless, feeds each pass its input by hand, and reads the trace back once
 * the platform is shut down.
 */
#include "main/pass_driver.h"

#include <utility>

#include "base/input.h"
#include "platform/harness/start_options.h"

PassDriver::PassDriver(platform::StartOptions options) : traceFile_(options.traceFile) {
    options.headless = true;
    // A driver earlier in this process may have left the platform started with its own options.
    platform::Shutdown();
    started_ = StartPlatform(options);
    ResetInput();
}

PassDriver::~PassDriver() {
    Finish();
}

void CountInput(const PassInput& input) {
    char keys[256] = {};
    for (int key : input.keys) {
        // Codes outside 0 to 255 are dropped, as they would write past the array.
        if (key >= 0 && key < 256) keys[key] = 1;
    }
    CountKeys(keys);
    CountMouseButtons(input.left ? MouseButtonMasks[0] : 0);
    MouseX = input.x;
    MouseY = input.y;
}

bool PassDriver::Begin(const PassInput& input) {
    if (!BeginPass()) return false;
    CountInput(input);
    return true;
}

std::vector<platform::trace::TraceLine> PassDriver::Finish() {
    // A second call, such as the destructor's after an explicit Finish, skips this and returns the
    // stored trace.
    if (started_) {
        platform::Present();
        platform::Shutdown();
        started_ = false;
        if (!traceFile_.empty()) trace_ = platform::trace::ReadTrace(traceFile_);
    }
    return trace_;
}
