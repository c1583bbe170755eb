#pragma once
// UTF-8 text as code points, for asking a font which characters it can draw.
#include <string>
#include <vector>

namespace platform::detail {

// The code points of `text`. Forgiving, as text in the game's sources never needs more: a byte that
// starts no sequence, or a sequence cut short by the end, stands for itself.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace platform::detail
