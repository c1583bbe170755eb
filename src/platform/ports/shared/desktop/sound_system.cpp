#include "platform/core/port.h"

namespace platform::detail {

audio::Mixer::Streaming CardStreaming() {
    return audio::Mixer::Streaming::Worker;
}

std::unique_ptr<audio::BackgroundDecoder> StartBackgroundDecoder() {
    return std::make_unique<audio::BackgroundDecoder>();
}

std::unique_ptr<audio::SilentSink> StartSilentSink(audio::Mixer& mixer) {
    return std::make_unique<audio::SilentSink>(mixer);
}

// An open card plays at once; without one the silent sink keeps the time.
bool FramesKeepSoundTime(bool) {
    return false;
}

}  // namespace platform::detail
