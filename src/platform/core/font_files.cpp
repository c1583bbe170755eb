#include "platform/core/font_files.h"

#include "platform/core/shipped_fonts.h"
#include "platform/jobs/background_jobs.h"
#if PELMARK_SHIPPED_FONTS
#include "platform/core/backend.h"
#else
#include <fontconfig/fontconfig.h>
#include <strings.h>
#endif

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::detail {
namespace {

// The default face draws the drops' numbers: a plain gothic with clear digits.
const std::vector<std::string> kDefaultChain = {"IPAGothic", "IPAexGothic", "DejaVu Sans", "Noto Mono",
                                                "Droid Sans Fallback"};

struct FaceAlias {
    const char* face;
    std::vector<std::string> families;
};

// Fixed-pitch faces first for the Mincho names: the sound room lines its credits up with spaces.
const FaceAlias kAliases[] = {
    {"メイリオ", {"IPAPGothic", "IPAGothic", "IPAexGothic", "DejaVu Sans"}},
    {"Meiryo", {"IPAPGothic", "IPAGothic", "IPAexGothic", "DejaVu Sans"}},
    {"\u041C\uFF33 \u660E\u671D", {"IPAMincho", "IPAexMincho", "IPAGothic"}},  // Cyrillic first letter
    {"ＭＳ 明朝", {"IPAMincho", "IPAexMincho", "IPAGothic"}},
    {"MS Mincho", {"IPAMincho", "IPAexMincho", "IPAGothic"}},
    {"ＭＳ ゴシック", {"IPAGothic", "IPAexGothic"}},
    {"MS Gothic", {"IPAGothic", "IPAexGothic"}},
};

#if PELMARK_SHIPPED_FONTS
// No fontconfig in the browser or on Windows: the build ships the families' files beside the game.
bool FindFamily(const std::string& family, bool, FontFile* out) {
    const char* file = ShippedFontFile(family);
    const std::string path = file != nullptr ? ResolveDataPath(file) : std::string();
    if (path.empty()) return false;
    out->path = path;
    out->family = family;
    out->bold = false;
    return true;
}
#else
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

// fontconfig always answers with something; only a font of the family asked for counts here,
// since the chain itself says what comes next.
bool FindFamily(const std::string& family, bool bold, FontFile* out) {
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
#endif

}  // namespace

std::vector<std::string> FaceFamilies(const char* face) {
    std::vector<std::string> families;
    if (face != nullptr && face[0] != '\0') {
        bool known = false;
        for (const FaceAlias& alias : kAliases) {
            if (std::strcmp(alias.face, face) == 0) {
                families = alias.families;
                known = true;
                break;
            }
        }
        if (!known) families.push_back(face);
    }
    families.insert(families.end(), kDefaultChain.begin(), kDefaultChain.end());
    return families;
}

std::vector<FontFile> ResolveFace(const char* face, bool bold) {
#if !PELMARK_SHIPPED_FONTS
    static std::once_flag init;
    std::call_once(init, [] { FcInit(); });
#endif
    // The installed fonts do not change while the game runs: each name is looked up once. The lock
    // guards only the answers: two threads asking at once both look up, and get the same files.
    static std::mutex knownMutex;
    static std::map<std::pair<std::string, bool>, std::vector<FontFile>> known;
    const std::pair<std::string, bool> key{face != nullptr ? face : "", bold};
    {
        std::lock_guard lock(knownMutex);
        if (auto it = known.find(key); it != known.end()) return it->second;
    }
    std::vector<FontFile> files;
    for (const std::string& family : FaceFamilies(face)) {
        FontFile file;
        if (!FindFamily(family, bold, &file)) continue;
        bool repeated = false;
        for (const FontFile& f : files) repeated = repeated || f.path == file.path;
        if (!repeated) files.push_back(std::move(file));
    }
    std::lock_guard lock(knownMutex);
    known.emplace(key, files);
    return files;
}

void PrefetchFaceNames() {
    static bool prefetched = false;
    if (prefetched) return;
    prefetched = true;
    std::vector<std::string> faces{""};
    for (const FaceAlias& alias : kAliases) faces.emplace_back(alias.face);
    for (const std::string& face : faces) {
        for (const bool bold : {false, true}) {
            RunInBackground(std::make_shared<BackgroundJob>([face, bold] { ResolveFace(face.c_str(), bold); },
                                                            "looking up the font \"" + face + "\""));
        }
    }
}

}  // namespace platform::detail
