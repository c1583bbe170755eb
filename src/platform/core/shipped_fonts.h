#pragma once
// Builds that carry their own font files instead of asking fontconfig: the browser page and the
// Windows zip ship Debian's IPA fonts under fonts/, and the face lookup asks this table.
#include <string>

#if defined(__EMSCRIPTEN__) || defined(_WIN32)
#define PELMARK_SHIPPED_FONTS 1
#else
#define PELMARK_SHIPPED_FONTS 0
#endif

namespace platform::detail {

// The data file of one of the shipped font families ("IPAGothic" -> "fonts/ipag.ttf"; the case of
// the name does not matter), or nullptr for a family that is not shipped.
const char* ShippedFontFile(const std::string& family);

}  // namespace platform::detail
