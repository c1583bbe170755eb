// The null system: what a system does its own way, done with the C++ library alone. It has no
// fonts of its own, no folder for the player's files and no file system beyond the C library's
// streams, paces with the loop's timer and shows its notices on stderr only. With the null back end
// it is the platform the unit tests start.
#include <charconv>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/port.h"
#include "platform/null/game_files.h"

namespace platform::detail {

// ---- the start, the loop and the settings (core/port.h) ----

void TuneAllocatorForLargeBlocks() {}

void ShowStartFailure(const std::string&) {}

void ShowMissingData(const std::string&, const std::string&) {}

bool WaitForSystemFrameTick() {
    return false;
}

namespace {
struct GameFiles {
    std::function<bool(const char*)> present;
    std::function<void()> wait;
};
GameFiles& Files() {
    static GameFiles files;
    return files;
}
}  // namespace

bool AllGameFilesPresent() {
    return !Files().present;
}

bool GameFilePresent(const char* file) {
    return !Files().present || Files().present(file);
}

void WaitForGameFiles() {
    if (Files().wait) Files().wait();
}

// No place for them: the settings of whoever runs the tests stay as they are.
int TakeWindowSlot() {
    return 0;
}

std::string SettingsPath() {
    return "";
}

// As far as the C library reaches: its buffers handed to the system.
bool SyncToDisk(std::FILE* file) {
    return std::fflush(file) == 0;
}

// No folder for the player's files, so nothing of theirs to keep private.
bool KeepToOwner(std::FILE*) {
    return true;
}

// ---- the trace's numbers (core/port.h) ----

std::string_view DoubleText(double value, char* buf, std::size_t size) {
    const auto [end, ec] = std::to_chars(buf, buf + size, value);
    return std::string_view(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
}

// ---- sound (core/port.h): the desktop's, threads and no card that plays at once
// (ports/shared/desktop/sound_system.cpp, in this platform's list) ----

// ---- the calendar (core/port.h) ----

std::tm LocalTime(std::time_t when) {
    // std::localtime shares one result among all threads.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::tm* local = std::localtime(&when);
    return local != nullptr ? *local : std::tm{};
}

// ---- fonts (core/font_files.h) ----

// Every family is there, each in a file of its own name that the null back end opens without
// reading: the font chain then keeps its order and every face name gives a font.
bool FindFontFamily(const std::string& family, bool, FontFile* out) {
    if (family.empty()) return false;
    out->path = "null-font/" + family;
    out->family = family;
    out->bold = false;
    return true;
}

// ---- data files (core/data_path.h): the working directory and those fixed at build time ----

DataLayout ThisSystemLayout() {
    return DataLayout::kUnix;
}

}  // namespace platform::detail

namespace platform::null {

void SetGameFiles(std::function<bool(const char*)> present, std::function<void()> wait) {
    detail::Files() = {std::move(present), std::move(wait)};
}

}  // namespace platform::null
