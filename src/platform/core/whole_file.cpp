/*
 * Puts text on disk in one move: the bytes go into a temporary file beside the target, are synced,
 * and a rename then gives them the real name. WriteWholeFile makes no folder itself, so where one
 * may be missing MakeFolderFor has to run first. Both set `error` only when they return false.
 */
#include "platform/core/whole_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/port.h"
#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"

namespace platform::detail {

bool MakeFolderFor(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path folder = FilePath(path).parent_path();
    // A bare file name has no parent folder: nothing is made and `ec` stays clear.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create " + Utf8Path(folder) + ": " + ec.message();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text, bool ownerOnly, std::string* error) {
    std::string temp;
    std::string why;
    std::FILE* f = CreateTemporaryBeside(path, &temp, &why);
    if (f == nullptr) {
        *error = "cannot write beside " + path + ": " + why;
        return false;
    }
    bool ok = !ownerOnly || KeepToOwner(f);
    ok = ok && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    ok = ok && SyncToDisk(f);  // the new contents are on disk before the name points at them
    // fclose stands first so that the file is closed even after an earlier step failed.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(FilePath(temp), FilePath(path), ec);  // Windows: replaces the old file
        ok = !ec;
    }
    if (!ok) {
        *error = "cannot write " + path;
        std::filesystem::remove(FilePath(temp), ec);
    }
    return ok;
}

}  // namespace platform::detail
