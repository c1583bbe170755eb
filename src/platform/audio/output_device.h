#pragma once
// The sound card, as the portable audio code sees it. Implemented by platform/sdl/audio_device.cpp.
#include <cstdint>
#include <functional>

namespace platform::audio {

// Called from the device's own thread for each buffer: fill `frames` interleaved stereo frames.
using RenderCallback = std::function<void(std::int16_t* out, int frames)>;

// Opens the default device at `rate` Hz, stereo, 16-bit, and starts calling render. False when
// there is no usable device (none, or only a driver that plays nothing); nothing is left open then.
bool OpenOutputDevice(int rate, RenderCallback render);
// Opens the default device for sound the caller mixes itself and hands over with QueueOutput.
bool OpenQueuedOutputDevice(int rate);
void QueueOutput(const std::int16_t* samples, int frames);
// Frames handed over and not yet played.
int QueuedOutputFrames();
void CloseOutputDevice();

}  // namespace platform::audio
