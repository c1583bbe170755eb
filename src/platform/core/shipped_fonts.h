#pragma once
// Builds that carry their own font files instead of asking fontconfig: the browser page and the
// Windows zip ship Debian's IPA fonts under fonts/, and their face lookup
// (ports/shared/shipped_fonts/font_lookup.cpp) asks this table. Built everywhere: the tests hold it to what
// fontconfig picks.
#include <string>

namespace platform::detail {

// The data file of one of the shipped font families ("IPAGothic" -> "fonts/ipag.ttf"; the case of
// the name does not matter), or nullptr for a family that is not shipped.
const char* ShippedFontFile(const std::string& family);

}  // namespace platform::detail
