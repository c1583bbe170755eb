#pragma once
// The little JSON the game's programs speak with the score board and write in the trace: objects of
// strings and numbers read flat, texts written as strings. The reader is bounded (depth) before it
// looks any deeper; the caller bounds the size of what it reads.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

// A flat object: member name -> its value, strings unescaped, numbers, true/false/null as written.
struct Object {
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> others;  // numbers, literals, nested values (kept as text)
};

// nullopt with *error set when `text` is not one JSON object.
std::optional<Object> ParseObject(std::string_view text, std::string* error);

// `text` as a JSON string, quotes included. Control characters are escaped (\n, \r, \t by name, the
// rest as \u00XX); bytes from 0x80 up pass as they are, so UTF-8 stays UTF-8.
void AppendString(std::string& out, std::string_view text);
std::string Quote(std::string_view text);

}  // namespace platform::json
