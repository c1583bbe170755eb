// The page has no threads, and the browser holds its audio back until the page is clicked.
#include "platform/core/port.h"
#include "platform/ports/web/web_platform.h"

namespace platform::detail {

// Streamed sounds decode in the device callback, a buffer at a time.
audio::Mixer::Streaming CardStreaming() {
    return audio::Mixer::Streaming::OnDemand;
}

std::unique_ptr<audio::BackgroundDecoder> StartBackgroundDecoder() {
    return nullptr;
}

// The frames keep the time instead (FramesKeepSoundTime).
std::unique_ptr<audio::SilentSink> StartSilentSink(audio::Mixer&) {
    return nullptr;
}

// Until the page's first click or key (or without a device) the browser plays nothing: the frames
// keep the sounds' time instead, so sounds end when they would have been heard ending.
bool FramesKeepSoundTime(bool deviceOpen) {
    return !(deviceOpen && web::AudioRunning());
}

}  // namespace platform::detail
