// Linux: the installed fonts, as fontconfig finds them.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/port.h"

namespace platform::detail {
namespace {

bool LoadableByFreeType(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr &&
           (strcasecmp(dot, ".ttf") == 0 || strcasecmp(dot, ".otf") == 0 || strcasecmp(dot, ".ttc") == 0);
}

bool HasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace

// fontconfig always answers with something; only a font of the family asked for counts here,
// since the chain itself says what comes next.
bool FindFontFamily(const std::string& family, bool bold, FontFile* out) {
    static std::once_flag init;
    std::call_once(init, [] { FcInit(); });
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && HasFamily(match, family) &&
            LoadableByFreeType(reinterpret_cast<const char*>(file))) {
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            // The Debian alternatives (fonts-japanese-gothic.ttf, ...) resolve to the real file,
            // so one file is never tried twice under two names.
            char real[PATH_MAX];
            const char* path = reinterpret_cast<const char*>(file);
            out->path = realpath(path, real) != nullptr ? real : path;
            out->family = family;
            // fontconfig marks a regular face it would embolden as bold too; that face is not.
            FcBool embolden = FcFalse;
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            out->bold = weight >= FC_WEIGHT_BOLD && !embolden;
            found = true;
        }
        FcPatternDestroy(match);
    }
    return found;
}

}  // namespace platform::detail
