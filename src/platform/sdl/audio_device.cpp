// The only SDL in the sound path: a device at 44.1 kHz stereo S16 whose callback asks the mixer, or
// which plays what the frame loop mixed and queued.
#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/core/backend.h"

namespace platform::detail {
namespace {

SDL_AudioDeviceID g_device = 0;
RenderCallback g_render;

void SDLCALL Callback(void*, Uint8* stream, int len) {
    if (g_render) {
        g_render(reinterpret_cast<std::int16_t*>(stream), len / 4);
    } else {
        std::memset(stream, 0, static_cast<std::size_t>(len));
    }
}

// False (with the audio subsystem quit again) when there is no usable device.
bool OpenDevice(int rate, bool queued) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    // These drivers take the sound away without playing it (or at no fixed pace): the caller's
    // silent sink keeps time better.
    if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = queued ? 512 : 1024;
    want.callback = queued ? nullptr : Callback;
    SDL_AudioSpec have{};
    // The mixer's format exactly: SDL converts for the card if it must.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return g_device != 0;
}

}  // namespace

bool OpenOutputDevice(int rate, RenderCallback render) {
    CloseOutputDevice();
    g_render = std::move(render);
    if (!OpenDevice(rate, false)) {
        g_render = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

bool OpenQueuedOutputDevice(int rate) {
    CloseOutputDevice();
    if (!OpenDevice(rate, true)) return false;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void QueueOutput(const std::int16_t* samples, int frames) {
    if (g_device != 0 && frames > 0) SDL_QueueAudio(g_device, samples, static_cast<Uint32>(frames) * 4);
}

int QueuedOutputFrames() {
    return g_device != 0 ? static_cast<int>(SDL_GetQueuedAudioSize(g_device) / 4) : 0;
}

void CloseOutputDevice() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);  // waits for a callback in progress
    g_device = 0;
    g_render = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::detail
