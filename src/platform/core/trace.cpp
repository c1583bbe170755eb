// The trace: one JSON line per loop pass, holding what the game asked of the platform.
#include "platform/trace.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/core/port.h"
#include "platform/harness/json_text.h"
#include "platform/system.h"

namespace platform {
namespace {

struct TraceState {
    std::FILE* file = nullptr;
    std::string path;
    bool failed = false;           // a write went wrong: said once, and the run ends non-zero
    std::vector<std::string> ops;  // empty = every op but draw_image
    std::string events;            // the current pass's events, comma separated
    // Stays -1 until a pass ends; kept up to date even when no trace file is open.
    int lastEndedPass = -1;
};

TraceState& State() {
    static TraceState state;
    return state;
}

// Reports the first failure of a trace; later ones return early until TraceClose resets the flag.
// The reason comes from errno, so nothing that may change it belongs between the failed call and
// this one.
void WriteFailed(const char* what) {
    TraceState& s = State();
    if (s.failed) return;
    s.failed = true;
    std::fprintf(stderr, "pelmark: %s the trace file %s: %s\n", what, s.path.c_str(), std::strerror(errno));
}

}  // namespace

namespace trace {

bool Enabled() {
    return State().file != nullptr;
}

bool IsEventKind(std::string_view op) {
    return std::find(kEventKinds.begin(), kEventKinds.end(), op) != kEventKinds.end();
}

// With an empty list, draw_image is left out; once ops are listed, exactly those are traced, so
// draw_image has to be named to appear.
bool OpEnabled(std::string_view op) {
    const TraceState& s = State();
    if (s.file == nullptr) return false;
    assert(IsEventKind(op) && "a new kind of trace event belongs in kEventKinds");
    if (s.ops.empty()) return op != "draw_image";
    for (const std::string& o : s.ops) {
        if (o == op) return true;
    }
    return false;
}

Event::Event(std::string_view op) : on_(OpEnabled(op)) {
    if (!on_) return;
    json_ = "{\"op\":";
    json::AppendString(json_, op);
}

// An event joins the pass only when it is destroyed, so events appear in the order their objects
// end, not the order they were begun.
Event::~Event() {
    if (!on_) return;
    std::string& events = State().events;
    if (!events.empty()) events += ',';
    events += json_;
    events += '}';
}

Event& Event::Str(std::string_view key, std::string_view value) {
    if (!on_) return *this;
    json_ += ',';
    json::AppendString(json_, key);
    json_ += ':';
    json::AppendString(json_, value);
    return *this;
}

Event& Event::Int(std::string_view key, long long value) {
    if (!on_) return *this;
    json_ += ',';
    json::AppendString(json_, key);
    json_ += ':';
    json_ += std::to_string(value);
    return *this;
}

Event& Event::Num(std::string_view key, double value) {
    if (!on_) return *this;
    json_ += ',';
    json::AppendString(json_, key);
    json_ += ':';
    if (!std::isfinite(value)) {
        json_ += "null";  // JSON has no infinities
        return *this;
    }
    char buf[64];
    const std::string_view text = detail::DoubleText(value, buf, sizeof buf);
    json_ += text;
    // Keep doubles recognisable as such ("scale":1.0, not 1).
    if (text.find_first_of(".e") == std::string_view::npos) json_ += ".0";
    return *this;
}

// The temporary lives until the semicolon, where its destructor files the event.
void ChangeScene(const char* toSceneClass) {
    Event("change_scene").Str("to", toSceneClass ? toSceneClass : "");
}

void EndPass(const char* sceneClass) {
    TraceState& s = State();
    const int frame = FrameIndex();
    s.lastEndedPass = frame;
    if (s.file == nullptr) return;
    std::string line = "{\"frame\":" + std::to_string(frame) + ",\"scene\":";
    json::AppendString(line, sceneClass ? sceneClass : "");
    line += ",\"events\":[";
    line += s.events;
    line += "]}\n";
    if (!s.failed && std::fwrite(line.data(), 1, line.size(), s.file) != line.size())
        WriteFailed("cannot write");
    // A window's trace can be followed as the game runs (a frame's line is out when it is shown).
    if (!s.failed && !detail::Headless() && std::fflush(s.file) != 0) WriteFailed("cannot write");
    s.events.clear();
}

}  // namespace trace

namespace detail {

// Closes any earlier trace first, which also empties the path and the op list. An empty path is a
// success that leaves tracing off.
bool TraceOpen(const std::string& path, const std::vector<std::string>& ops, std::string* error) {
    TraceState& s = State();
    TraceClose();
    s.lastEndedPass = -1;
    s.events.clear();
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "wb");
    if (s.file == nullptr) {
        if (error) *error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    s.path = path;
    s.ops = ops;
    return true;
}

// Also works with no file open, as when a start fails early, and then returns true. The result is
// taken before the flag is reset, and the path is cleared only after the last possible
// WriteFailed, which prints it.
bool TraceClose() {
    TraceState& s = State();
    if (s.file != nullptr) {
        // Lines wait in the buffer: a full disk may only show now.
        if (std::fflush(s.file) != 0 || std::ferror(s.file)) WriteFailed("cannot write");
        if (std::fclose(s.file) != 0) WriteFailed("cannot finish");
    }
    const bool written = !s.failed;
    s.file = nullptr;
    s.path.clear();
    s.failed = false;
    s.ops.clear();
    s.events.clear();
    return written;
}

int LastEndedPass() {
    return State().lastEndedPass;
}

}  // namespace detail
}  // namespace platform
