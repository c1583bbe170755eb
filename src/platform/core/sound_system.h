#pragma once
// What sound does differently per system: the page has no threads, and the browser plays nothing
// until the page's first click or key (platform/system/desktop/sound_system.cpp for Linux and
// Windows, platform/system/web/sound_system.cpp).
#include <memory>

#include "platform/audio/background_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/silent_sink.h"

namespace platform::detail {

// How streamed sounds are decoded when the sound card asks for its buffers itself: ahead on the
// mixer's thread, or, without threads, in the device's callback a buffer at a time.
audio::Mixer::Streaming CardStreaming();
// The decoding of loaded sounds on a thread; nullptr without threads (each decodes as it loads).
std::unique_ptr<audio::BackgroundDecoder> StartBackgroundDecoder();
// What keeps the sounds' time, in real time, when no sound card opened; nullptr where the frames do
// (FramesKeepSoundTime).
std::unique_ptr<audio::SilentSink> StartSilentSink(audio::Mixer& mixer);
// Whether the frames, 1/60 s each, keep the sounds' time in the real game while the card plays
// nothing: in the browser until the page's first click or key, or without a device.
bool FramesKeepSoundTime(bool deviceOpen);

}  // namespace platform::detail
