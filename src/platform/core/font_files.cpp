#include "platform/core/font_files.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/jobs/background_jobs.h"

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

namespace {

std::string NoFontText() {
    std::string looked;
    for (const std::string& family : kDefaultChain) looked += (looked.empty() ? "" : ", ") + family;
    return "no font found (looked for " + looked +
           "): without a font the game cannot show the numbers it is played by";
}

}  // namespace

std::vector<FontFile> ResolveFace(const char* face, bool bold) {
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
        if (!FindFontFamily(family, bold, &file)) continue;
        bool repeated = false;
        for (const FontFile& f : files) repeated = repeated || f.path == file.path;
        if (!repeated) files.push_back(std::move(file));
    }
    std::lock_guard lock(knownMutex);
    static bool told = false;
    if (files.empty() && !told) {
        // Nothing to draw a text with: the drops would lose their numbers, which the missions turn
        // on. Said once, with the fonts every face falls back to.
        told = true;
        std::fprintf(stderr, "pelmark: %s; install fonts-ipafont-gothic or fonts-dejavu-core\n",
                     NoFontText().c_str());
    }
    known.emplace(key, files);
    return files;
}

std::string NoFontNotice() {
    return ResolveFace("", false).empty() ? NoFontText() : std::string();
}

void ReadFaceNamesAhead() {
    static bool readAhead = false;
    if (readAhead) return;
    readAhead = true;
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
