#pragma once
// The little JSON the board speaks: request bodies are flat objects of strings and numbers, answers are
// built by hand with Quote(). The reader is bounded (depth, size) before it looks at anything.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace scores::json {

// A flat object: member name -> its value, strings unescaped, numbers, true/false/null as written.
struct Object {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> others;  // numbers, literals, nested values (kept as text)
};

// nullopt with *error set when `text` is not one JSON object.
std::optional<Object> ParseObject(std::string_view text, std::string* error);

// A JSON string literal with its quotes.
std::string Quote(std::string_view text);

}  // namespace scores::json
