// The browser has no fontconfig: the page ships the IPA font files under fonts/ and the face
// lookup asks this table instead.
#include <strings.h>

#include "platform/web/web_platform.h"

namespace platform::web {
namespace {

struct ShippedFont {
    const char* family;
    const char* file;
};

// Every family the game's face chains name that the page carries (scripts/build-web.sh copies them).
const ShippedFont kShipped[] = {
    {"IPAGothic", "fonts/ipag.ttf"},
    {"IPAPGothic", "fonts/ipagp.ttf"},
    {"IPAMincho", "fonts/ipam.ttf"},
};

}  // namespace

const char* ShippedFontFile(const std::string& family) {
    for (const ShippedFont& font : kShipped) {
        if (strcasecmp(font.family, family.c_str()) == 0) return font.file;
    }
    return nullptr;
}

}  // namespace platform::web
