#pragma once
// A text as a JSON string, quotes included: what the trace's lines and the score board's answers
// write. Control characters are escaped (\n, \r, \t by name, the rest as \u00XX); bytes from 0x80 up
// pass as they are, so UTF-8 stays UTF-8.
#include <string>
#include <string_view>

namespace platform {

void AppendJsonString(std::string& out, std::string_view text);

}  // namespace platform
