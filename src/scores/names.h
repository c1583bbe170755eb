#pragma once
// Player names: 1 to 20 letters, digits, spaces, '-' or '_' in any script, trimmed; two names that
// differ only in case (Unicode case folding, NFC) are the same name.
#include <optional>
#include <string>
#include <string_view>

namespace scores {

struct Name {
    std::string shown;  // trimmed, NFC
    std::string key;    // case-folded: what "taken" compares
};

// nullopt with *error set when `raw` is not a valid name.
std::optional<Name> CheckName(std::string_view raw, std::string* error);

}  // namespace scores
