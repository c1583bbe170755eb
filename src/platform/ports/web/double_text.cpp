#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/port.h"

namespace platform::detail {

// The page's C++ library has no to_chars for doubles, yet its traces must be byte for byte those of
// the Linux and Windows builds, which write what to_chars writes: the fewest digits that read back
// exactly, in plain or exponent notation, whichever is shorter (plain on a tie). The digits are
// the first %.*e precision that reads back (printf rounds correctly, so among the shortest it is
// the nearest, as to_chars' is); the notation is then chosen as to_chars chooses it.
std::string_view DoubleText(double value, char* buf, std::size_t size) {
    char sci[48];
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(sci, sizeof sci, "%.*e", precision, value);
        if (std::strtod(sci, nullptr) == value) break;
    }
    // sci: [-]d[.ddd]e(+|-)XX
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p != '.') digits += *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    std::string scientific = negative ? "-" : "";
    scientific += digits[0];
    if (n > 1) scientific += "." + digits.substr(1);
    char tail[8];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    scientific += tail;

    std::string plain = negative ? "-" : "";
    if (exponent >= 0) {
        if (n <= exponent + 1) {
            // A whole number: to_chars writes its exact digits, not the shortest ones padded with zeros.
            char whole[320];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
            plain += whole;
        } else {
            plain += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                     digits.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }

    const std::string& text = plain.size() <= scientific.size() ? plain : scientific;
    if (text.size() > size) return std::string_view(buf, 0);
    std::memcpy(buf, text.data(), text.size());
    return std::string_view(buf, text.size());
}

}  // namespace platform::detail
