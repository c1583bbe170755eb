#pragma once
// A double as the trace writes it. The browser build's C++ library has no to_chars for doubles
// (platform/system/desktop/double_text.cpp for Linux and Windows, platform/system/web/double_text.cpp).
#include <cstddef>
#include <string_view>

namespace platform::detail {

// `value` (finite) written into buf as text that reads back as exactly `value`: the shortest such
// text where the C++ library can say it. Empty when it does not fit.
std::string_view DoubleText(double value, char* buf, std::size_t size);

}  // namespace platform::detail
