/*
 * Turns the relative name of a data file into a path to open, by trying it in an ordered list of
 * directories, and gathers the file names of one folder across that whole list. DataSearchDirs
 * builds the list, from the executable's folder and the run's options, anew at each call, and the
 * first directory that has the file wins. An entry is either empty or ends in a separator, so
 * joining it to a name is plain concatenation. The state kept between calls is the set of paths
 * already warned about, under a mutex.
 */
#include "platform/core/data_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "platform/core/core_parts.h"
#include "platform/harness/file_names.h"

namespace platform::detail {

// Both slashes separate components on every system, and only a whole component counts: "pic/../x"
// is refused, "pic/a..b" passes.
bool IsSafeGameFileName(std::string_view file) {
    if (file.empty() || file.front() == '/' || file.front() == '\\') return false;
    std::size_t start = 0;
    // With <= the empty piece after a trailing separator is looked at too; the last piece sets
    // start to size + 1, which ends the loop.
    while (start <= file.size()) {
        std::size_t end = file.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = file.size();
        if (file.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    // A C call such as stat stops at a NUL and would see a shorter name than the one checked here.
    return file.find('\0') == std::string_view::npos;
}

namespace {
// Empty stays empty: a slash added to it would turn the working directory into the root.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}
}  // namespace

std::vector<std::string> DataSearchDirs(const std::string& exeDir, const std::string& dataDir,
                                        DataLayout layout) {
    if (!dataDir.empty()) return {WithSlash(dataDir)};
    if (layout == DataLayout::kBesideExecutable) {
        if (exeDir.empty()) return {""};
        return {WithSlash(exeDir), ""};
    }
    std::vector<std::string> dirs{""};
    if (!exeDir.empty()) {
        dirs.push_back(WithSlash(exeDir) + "../share/pelmark/");
        dirs.push_back(WithSlash(exeDir) + "data/");
    }
#ifdef PELMARK_DATADIR_INSTALLED
    dirs.push_back(WithSlash(PELMARK_DATADIR_INSTALLED));
#endif
#ifdef PELMARK_DATADIR_SOURCE
    dirs.push_back(WithSlash(PELMARK_DATADIR_SOURCE));
#endif
    return dirs;
}

// A refused name and a file found nowhere both give "", so callers cannot tell them apart.
std::string ResolveDataPathIn(std::string_view file, const std::vector<std::string>& dirs,
                              const std::function<bool(const std::string&)>& exists) {
    if (!IsSafeGameFileName(file)) return {};
    for (const std::string& dir : dirs) {
        std::string path = dir + std::string(file);
        if (exists(path)) return path;
    }
    return {};
}

std::vector<std::string> DataDirectories() {
    return DataSearchDirs(ExecutableDir(), Options().dataDir);
}

namespace {

// A data file that is there but cannot be read as one (a folder, a device, a pipe, a link to
// nowhere or in a loop) is passed over as if missing, with one word, as a damaged picture has.
void WarnUnreadableOnce(const std::string& path, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(mutex);
    // insert says whether the path is new, so a file asked for again and again is reported once.
    if (warned.insert(path).second)
        std::fprintf(stderr, "pelmark: %s: %s; it is not read\n", path.c_str(), why.c_str());
}

}  // namespace

std::string ResolveDataPath(const char* file) {
    if (file == nullptr) return {};
    static const auto isRegularFile = [](const std::string& path) {
        struct stat st;
        // stat follows links, so a link to a regular file counts as one.
        if (::stat(path.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) return true;
            WarnUnreadableOnce(path, S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
            return false;
        }
        // Kept at once, since later calls may change errno. ENOENT and ENOTDIR are the usual
        // answer of a directory without the file and stay silent, unless lstat finds that the name
        // itself is a link.
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR)
            WarnUnreadableOnce(path, std::strerror(error));
#ifndef _WIN32
        else if (struct stat link; ::lstat(path.c_str(), &link) == 0)
            WarnUnreadableOnce(path, "a link to nothing");
#endif
        return false;
    };
    return ResolveDataPathIn(file, DataSearchDirs(ExecutableDir(), Options().dataDir), isRegularFile);
}

std::string NoPicturesNotice() {
    if (!DataFilesIn("pic", ".png").empty()) return {};
    namespace fs = std::filesystem;
    std::string notice = "none of the game's pictures were found; it looked for a folder pic with them in:";
    // Each folder once, as a player would write it: the program's own folder is often the current
    // one too, once with a trailing separator and once without.
    std::vector<std::string> shown;
    for (const std::string& dir : DataDirectories()) {
        std::error_code error;
        fs::path where = dir.empty() ? fs::current_path(error) : FilePath(dir);
        const fs::path absolute = fs::absolute(where, error);
        if (!error) where = absolute;
        where = where.lexically_normal();
        // A path ending in a separator has no filename, so "/game/bin/" becomes "/game/bin" and
        // matches the other spelling; the root has no relative part and stays whole.
        if (!where.has_filename() && where.has_relative_path()) where = where.parent_path();
        std::string name = Utf8Path(where);
        if (std::find(shown.begin(), shown.end(), name) != shown.end()) continue;
        notice += "\n  ";
        notice += name;
        shown.push_back(std::move(name));
    }
    return notice;
}

std::vector<std::string> DataFilesIn(const std::string& folder, const std::string& extension) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& dir : DataDirectories()) {
        std::error_code error;
        const fs::path where = FilePath(dir.empty() ? "." : dir) / FilePath(folder);
        // A directory without this folder sets error, which skips the loop and moves on to the
        // next directory.
        for (fs::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
            const std::string name = Utf8Path(it->path().filename());
            // The strict > leaves out a file named just ".png"; the comparison is case-sensitive.
            if (name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
                std::string file = folder;
                file += '/';
                file += name;
                names.push_back(std::move(file));
            }
        }
    }
    // unique drops only neighbours, so the sort must come first. A name found in two directories
    // is listed once, as both entries read alike without their directory.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace platform::detail
