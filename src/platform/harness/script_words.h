#pragma once

#include <string_view>
#include <vector>

namespace platform::detail {

// The words of one line of an input script or a replay, split at spaces, tabs and carriage returns.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace platform::detail
