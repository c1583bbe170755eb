#include "platform/harness/file_names.h"

#include <system_error>

namespace platform {

std::filesystem::path FilePath(const std::string& path) {
    try {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    } catch (const std::filesystem::filesystem_error&) {
        // Not UTF-8 where the system's names are UTF-16 (Windows): a name no file can have.
        return {};
    }
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace platform
