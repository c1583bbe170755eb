// Screenshots: the finished frame saved as PNG files, of given passes (headless runs, tests) and
// on the player's F12. The back end only writes the file (WritePngFile).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"

namespace platform::detail {
namespace {

// An entry leaves the pending list once its pass is drawn, written or not, so what remains at the
// end belongs to passes that never came.
struct Screenshots {
    std::vector<std::pair<int, std::string>> pending;  // still to take
    bool lost = false;                                 // one asked for was not written
};

Screenshots& Shots() {
    static Screenshots shots;
    return shots;
}

// Writes the PNG under a temporary name of its own beside `path`: a full disk or a crash never
// leaves a cut picture under the real name. "" with a word on stderr when it failed.
std::string WriteTemporaryPng(const raster::Canvas& frame, const std::string& path,
                              const std::string& shown) {
    std::string temp;
    std::string error;
    std::FILE* f = CreateTemporaryBeside(path, &temp, &error);
    if (f != nullptr) {
        std::fclose(f);
        if (WritePngFile(frame, temp, &error)) return temp;
        std::remove(temp.c_str());
    }
    std::fprintf(stderr, "pelmark: cannot write screenshot %s: %s\n", shown.c_str(), error.c_str());
    return "";
}

// A screenshot asked for by name: written whole, then put in place of any file of that name (of a
// link's target: the link stays). A name that is not a plain file (a device, a pipe) is written as
// it is: it cannot be replaced.
bool WriteScreenshot(const raster::Canvas& frame, const std::string& path) {
    const std::string target = FollowLinks(path);
    std::error_code ec;
    const auto type = std::filesystem::status(FilePath(target), ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) {
        std::string error;
        if (WritePngFile(frame, target, &error)) return true;
        std::fprintf(stderr, "pelmark: cannot write screenshot %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    const std::string temp = WriteTemporaryPng(frame, target, path);
    if (temp.empty()) return false;
    std::filesystem::rename(FilePath(temp), FilePath(target), ec);
    if (!ec) return true;
    std::fprintf(stderr, "pelmark: cannot write screenshot %s: %s\n", path.c_str(), ec.message().c_str());
    std::remove(temp.c_str());
    return false;
}

}  // namespace

// Checks every folder at the start, so that a mistyped path fails before the run and not at the
// pass it names. A bare file name has no parent folder and passes the check.
bool SetScreenshots(std::vector<std::pair<int, std::string>> list, std::string* error) {
    Screenshots& shots = Shots();
    shots.lost = false;
    shots.pending = std::move(list);
    for (const auto& [pass, path] : shots.pending) {
        const std::filesystem::path folder = FilePath(path).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            *error = "no folder " + Utf8Path(folder) + " for screenshot " + path;
            return false;
        }
    }
    return true;
}

void TakeScreenshotsOf(int pass, const raster::Canvas& frame) {
    Screenshots& shots = Shots();
    // The whole list is walked, as several entries may name the same pass. Erasing already yields
    // the next entry, so only the other branch steps forward.
    for (auto it = shots.pending.begin(); it != shots.pending.end();) {
        if (it->first == pass) {
            // A failed write is not tried again; the flag carries it to ScreenshotsAllWritten, and
            // the remaining entries still get their turn.
            if (!WriteScreenshot(frame, it->second)) shots.lost = true;
            it = shots.pending.erase(it);
        } else {
            ++it;
        }
    }
}

// Meant for the end of a run, since it empties the list. The lost flag stays set until the next
// SetScreenshots, so a second call prints nothing more but still returns false.
bool ScreenshotsAllWritten() {
    Screenshots& shots = Shots();
    for (const auto& [pass, path] : shots.pending) {
        std::fprintf(stderr, "pelmark: pass %d was never drawn; screenshot %s not written\n", pass,
                     path.c_str());
        shots.lost = true;
    }
    shots.pending.clear();
    return !shots.lost;
}

void SaveScreenshotToUserFolder(const raster::Canvas& frame) {
    std::string error;
    const std::string userFolder = UserDataFolder(&error);
    if (userFolder.empty()) {
        std::fprintf(stderr, "pelmark: no folder for screenshots (%s)\n", error.c_str());
        return;
    }
    const std::filesystem::path folder = FilePath(userFolder) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "pelmark: cannot create %s: %s\n", Utf8Path(folder).c_str(),
                     ec.message().c_str());
        return;
    }
    // Named by local date and time; a second shot within the same second gets a number.
    const std::tm local = LocalTime(std::time(nullptr));
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "pelmark-%Y-%m-%d_%H-%M-%S", &local);
    const std::string first = Utf8Path(folder / FilePath(std::string(stamp) + ".png"));
    const std::string temp = WriteTemporaryPng(frame, first, first);
    if (temp.empty()) return;
    // Each name is taken in one step, so a second game saving at the same moment takes the next.
    for (int n = 1; n < 1000; ++n) {
        const std::string name =
            n == 1 ? first
                   : Utf8Path(folder / FilePath(std::string(stamp) + "-" + std::to_string(n) + ".png"));
        if (RenameToNewName(temp, name)) {
            std::fprintf(stderr, "pelmark: screenshot saved to %s\n", name.c_str());
            return;
        }
        if (errno != EEXIST) break;
    }
    std::fprintf(stderr, "pelmark: cannot save screenshot %s: %s\n", first.c_str(), std::strerror(errno));
    std::remove(temp.c_str());
}

}  // namespace platform::detail
