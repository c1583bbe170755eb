#pragma once
// Reads back the trace a run wrote (JSON Lines, one line a pass), for test and benchmark drivers.
// The trace's event objects are flat: their values are strings and numbers, never nested.
#include <map>
#include <string>
#include <vector>

namespace platform::trace {

struct TraceEvent {
    std::map<std::string, std::string> fields;  // numbers as written, strings unescaped

    // "" for a field the event does not have.
    const std::string& Get(const std::string& key) const;
    const std::string& operator[](const std::string& key) const { return Get(key); }
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    int Int(const std::string& key) const { return std::stoi(Get(key)); }
    const std::string& Op() const { return Get("op"); }
};

struct TraceLine {
    int frame = -1;
    std::string scene;
    std::vector<TraceEvent> events;
};

TraceLine ParseTraceLine(const std::string& text);
// Every line of the file at `path` (none when it cannot be read).
std::vector<TraceLine> ReadTrace(const std::string& path);

// The events of one op in a pass.
std::vector<TraceEvent> OfOp(const std::vector<TraceEvent>& events, const std::string& op);

}  // namespace platform::trace
