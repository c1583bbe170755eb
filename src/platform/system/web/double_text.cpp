#include "platform/core/double_text.h"

#include <cstdio>

namespace platform::detail {

// No to_chars for doubles here; 17 digits read back exactly too (and the page writes no trace).
std::string_view DoubleText(double value, char* buf, std::size_t size) {
    const int n = std::snprintf(buf, size, "%.17g", value);
    return std::string_view(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace platform::detail
