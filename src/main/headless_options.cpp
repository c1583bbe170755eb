/*
 * Turns "--name value" pairs into the fields of a HeadlessRun. A caller starts from
 * DefaultHeadlessRun and hands each pair to TakeHeadlessOption, which checks numbers and lists
 * through the helpers and stores paths as given. A repeated option replaces its earlier value,
 * except that screenshots add up.
 */
#include "main/headless_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Writes `*out` only on success. The copy gives strtol the terminator it needs; errno catches a
// number too big for long, and `*end` catches trailing text as in "12x".
bool ParseLong(std::string_view text, long lo, long hi, long* out) {
    const std::string s(text);
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Empty items are dropped: "a,,b" gives "a" and "b", and "," gives an empty list.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

OptionTaken Bad(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return OptionTaken::Bad;
}

}  // namespace

HeadlessRun DefaultHeadlessRun(long frames) {
    HeadlessRun run;
    run.options.headless = true;
    run.options.seed = 1;
    run.options.seedGiven = true;
    run.frames = frames;
    return run;
}

// An unknown name leaves `run` untouched, so a driver can try the pair against its own options.
OptionTaken TakeHeadlessOption(std::string_view name, std::string_view value, HeadlessRun& run,
                               std::string* error) {
    platform::StartOptions& options = run.options;
    long number = 0;
    if (name == "--frames") {
        if (!ParseLong(value, 0, LONG_MAX, &number)) return Bad(error, "bad --frames value");
        run.frames = number;
    } else if (name == "--seed") {
        if (!ParseLong(value, 0, UINT_MAX, &number)) return Bad(error, "bad --seed value");
        options.seed = static_cast<unsigned>(number);
    } else if (name == "--data") {
        options.dataDir = value;
    } else if (name == "--input") {
        options.inputScript = value;
    } else if (name == "--trace") {
        options.traceFile = value;
    } else if (name == "--trace-ops") {
        options.traceOps = SplitCommas(value);
        if (options.traceOps.empty()) return Bad(error, "empty --trace-ops list");
    } else if (name == "--screenshot") {
        // Splits at the first colon, so the path may hold more of them.
        const std::size_t colon = value.find(':');
        if (colon == std::string_view::npos || !ParseLong(value.substr(0, colon), 0, INT_MAX, &number) ||
            colon + 1 == value.size()) {
            return Bad(error, "--screenshot wants F:PATH");
        }
        options.screenshots.emplace_back(static_cast<int>(number), std::string(value.substr(colon + 1)));
    } else if (name == "--audio-out") {
        options.audioOut = value;
    } else {
        return OptionTaken::Unknown;
    }
    return OptionTaken::Yes;
}
