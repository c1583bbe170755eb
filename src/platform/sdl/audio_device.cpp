// The only SDL in the sound path: a device at 44.1 kHz stereo S16 whose callback asks the mixer.
#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/audio/output_device.h"

namespace platform::audio {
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

}  // namespace

bool OpenOutputDevice(int rate, RenderCallback render) {
    CloseOutputDevice();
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
    want.samples = 1024;
    want.callback = Callback;
    g_render = std::move(render);
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        g_render = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void CloseOutputDevice() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);  // waits for a callback in progress
    g_device = 0;
    g_render = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::audio
