/*
 * Turns the text of a trace back into TraceLine records by scanning for fixed markers rather than
 * parsing JSON in general. ReadTrace hands each non-empty line to ParseTraceLine, which walks the
 * events with one index that ReadJsonString also moves forward. OfOp then filters the events of a
 * parsed line. No state is kept from one line to the next.
 */
#include "platform/harness/trace_reader.h"

#include <fstream>
#include <utility>

namespace platform::trace {
namespace {

// Reads one JSON string starting at text[i] == '"'; i ends after the closing quote.
std::string ReadJsonString(const std::string& text, std::size_t& i) {
    std::string out;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
        // An escaped quote is consumed here, so it cannot end the string; a quote or backslash
        // after the backslash stands for itself.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += text[i];
        }
    }
    ++i;
    return out;
}

}  // namespace

const std::string& TraceEvent::Get(const std::string& key) const {
    // Static, so the reference returned for an absent field stays valid after the call.
    static const std::string none;
    auto it = fields.find(key);
    return it == fields.end() ? none : it->second;
}

TraceLine ParseTraceLine(const std::string& text) {
    TraceLine line;
    const std::size_t frameAt = text.find("\"frame\":");
    // The marker is 8 characters long, and stoi stops at the first non-digit: "frame":12,"scene"
    // gives 12.
    if (frameAt != std::string::npos) line.frame = std::stoi(text.substr(frameAt + 8));
    std::size_t sceneAt = text.find("\"scene\":");
    if (sceneAt != std::string::npos) {
        sceneAt += 8;
        line.scene = ReadJsonString(text, sceneAt);
    }
    std::size_t i = text.find("\"events\":[");
    if (i == std::string::npos) return line;
    i += 10;
    // A bracket or brace inside a string never ends the loops, because ReadJsonString has already
    // stepped past it.
    while (i < text.size() && text[i] != ']') {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        TraceEvent event;
        ++i;
        while (i < text.size() && text[i] != '}') {
            if (text[i] != '"') {
                ++i;
                continue;
            }
            std::string key = ReadJsonString(text, i);
            ++i;  // ':'
            std::string value;
            if (i < text.size() && text[i] == '"') {
                value = ReadJsonString(text, i);
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '}') value += text[i++];
            }
            // Should a key come twice in one event, the later value wins.
            event.fields[key] = value;
        }
        ++i;
        line.events.push_back(std::move(event));
    }
    return line;
}

std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        if (!text.empty()) lines.push_back(ParseTraceLine(text));
    }
    return lines;
}

std::vector<TraceEvent> OfOp(const std::vector<TraceEvent>& events, const std::string& op) {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events) {
        if (e.Op() == op) out.push_back(e);
    }
    return out;
}

}  // namespace platform::trace
