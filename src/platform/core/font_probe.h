#pragma once
// What the font code can tell about itself, for tests and the headless tools. No SDL here.
#include <cstddef>
#include <string>

#include "platform/handle.h"

namespace platform::detail {

struct TextFace {
    std::string path;       // font file that draws the text
    int missingGlyphs = 0;  // characters of the text without a glyph in that file
    int width = 0;          // size of the text in that file, in pixels (outline not counted)
    int height = 0;
};
// How `text` (UTF-8) would be drawn with `font`. false for an invalid font handle.
bool ProbeText(Handle font, const char* text, TextFace* out);

// Text pictures in the cache, and how many pictures have been rendered since the start.
std::size_t CachedTextCount();
std::size_t TextRenderCount();
// The most pictures the cache keeps.
inline constexpr std::size_t kTextCacheEntries = 256;

}  // namespace platform::detail
