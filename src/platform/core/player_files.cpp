#include "platform/harness/player_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/backend.h"
#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/core/settings.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"

namespace platform {

std::string PlayerFolder(std::string* error) {
    return detail::UserDataFolder(error);
}

RememberedBoard BoardInSettings() {
    const detail::SettingsParse parse = detail::LoadSettings(detail::SettingsPath());
    return RememberedBoard{parse.settings.board, parse.settings.name};
}

bool ReplaySoFar(std::string* text) {
    return detail::RecorderSoFar(text);
}

bool WritePrivateFile(const std::string& path, const std::string& text, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = FilePath(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) {
        *why = "cannot create " + Utf8Path(folder) + ": " + ec.message();
        return false;
    }
    std::string temp;
    std::FILE* f = CreateTemporaryBeside(path, &temp, why);
    if (f == nullptr) return false;
    bool ok = detail::KeepToOwner(f);
    ok = ok && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    ok = ok && detail::SyncToDisk(f);
    ok = std::fclose(f) == 0 && ok;
    if (ok) {
        fs::rename(FilePath(temp), FilePath(path), ec);  // Windows: MoveFileExW, replacing the old file
        ok = !ec;
    }
    if (!ok) {
        *why = "cannot write " + path;
        fs::remove(FilePath(temp), ec);
    }
    return ok;
}

}  // namespace platform
