/*
 * Writes a double as the shortest text that reads back to the same value, or nothing when buf is
 * too small.
 */
#include <charconv>
#include <system_error>

#include "platform/core/port.h"

namespace platform::detail {

std::string_view DoubleText(double value, char* buf, std::size_t size) {
    const auto [end, ec] = std::to_chars(buf, buf + size, value);
    return std::string_view(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
}

}  // namespace platform::detail
