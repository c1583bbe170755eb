// A program on the null platform (pelmark-verify) finds its data as the game does, beside itself or
// in the prefix it was installed into: the running program's folder, from the link the system keeps
// for it (/proc/self/exe, where SDL looks too). "" where there is no such link.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/backend.h"

namespace platform::detail {

const std::string& ExecutableDir() {
    static const std::string dir = [] {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec || !self.has_parent_path()) return std::string();
        std::string d = self.parent_path().string();
        if (d.back() != '/') d += '/';
        return d;
    }();
    return dir;
}

}  // namespace platform::detail
