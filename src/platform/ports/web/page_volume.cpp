// The page's volume slider and mute switch. The settings file keeps the volume heard (0 when muted),
// so the game starts at it as the desktop game does; the page keeps the slider's own level beside it.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/core/port.h"
#include "platform/core/window_settings.h"

// Sets the master volume (`level` 0..100, silent when `muted`) and writes it to the settings; 0 when
// the settings could not be written (the volume still changes for this visit).
extern "C" EMSCRIPTEN_KEEPALIVE int pelmark_set_volume(int level, int muted) {
    using namespace platform::detail;
    if (level < 0) level = 0;
    if (level > 100) level = 100;
    std::string error;
    if (!RememberVolume(muted ? 0 : level, &error)) {
        std::fprintf(stderr, "pelmark: volume not saved: %s\n", error.c_str());
        return 0;
    }
    const std::string path = SettingsPath();
    const std::string page = path.substr(0, path.find_last_of('/') + 1) + "sound.json";
    std::FILE* f = std::fopen(page.c_str(), "wb");
    if (f == nullptr) return 0;
    const int written = std::fprintf(f, "{\"level\": %d, \"muted\": %s}\n", level, muted ? "true" : "false");
    const bool ok = std::fclose(f) == 0 && written > 0;
    return ok && SyncToDisk(nullptr) ? 1 : 0;
}
