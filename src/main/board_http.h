#pragma once
// The game's side of the world score board's wire: HTTP calls through libcurl and the little JSON
// the board speaks (flat objects of strings and numbers).
#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace board {

struct Reply {
    int status = 0;     // the HTTP status; 0 when there was no answer
    std::string body;   // at most kMaxAnswer bytes
    std::string error;  // why there was no answer
};

inline constexpr std::size_t kMaxAnswer = 1 << 20;

// Once per process, before the first call from any thread.
void StartHttp();

// `method` ("GET", "POST") of `address` + `path`; a POST sends `body` as JSON. Gives up after
// `timeoutMs`, or as soon as `*stop` turns true.
Reply Call(const std::string& address, const char* method, const std::string& path, const std::string& body,
           long timeoutMs, const std::atomic<bool>* stop = nullptr);

// A board's address as the game keeps it: http:// or https://, no space or control character, no
// trailing slash. nullopt with the reason when it is none.
std::optional<std::string> BoardAddress(std::string_view text, std::string* why);

// A flat JSON object: its members' values, strings unescaped, anything else as written. nullopt
// when `text` is not one object.
std::optional<std::map<std::string, std::string>> ReadObject(std::string_view text);
// A JSON string literal with its quotes.
std::string Quote(std::string_view text);
// The board's reason for a refusal ({"error": ...}), else the status.
std::string ReasonOf(const Reply& reply);

}  // namespace board
