// The font families the browser page and the Windows zip carry, and their files under fonts/.
#include "platform/core/shipped_fonts.h"

#include <cctype>

namespace platform::detail {
namespace {

struct ShippedFont {
    const char* family;
    const char* file;
};

// Every family the game's face chains name that the builds without fontconfig carry: written from
// cmake/shipped_fonts.cmake, whose files cmake/web.cmake and cmake/windows.cmake ship.
const ShippedFont kShipped[] = {
#include "shipped_fonts_table.inc"
};

bool SameNameIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return a[i] == '\0' && i == b.size();
}

}  // namespace

const char* ShippedFontFile(const std::string& family) {
    for (const ShippedFont& font : kShipped) {
        if (SameNameIgnoringCase(font.family, family)) return font.file;
    }
    return nullptr;
}

}  // namespace platform::detail
