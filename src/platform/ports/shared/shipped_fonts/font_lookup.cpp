// Builds without fontconfig (the browser page, the Windows zip) ship the families' files beside the
// game: a family is found when it is one of those files and the file is there.
#include "platform/core/backend.h"
#include "platform/core/port.h"
#include "platform/core/shipped_fonts.h"

namespace platform::detail {

bool FindFontFamily(const std::string& family, bool, FontFile* out) {
    const char* file = ShippedFontFile(family);
    const std::string path = file != nullptr ? ResolveDataPath(file) : std::string();
    if (path.empty()) return false;
    out->path = path;
    out->family = family;
    out->bold = false;
    return true;
}

}  // namespace platform::detail
