// pelmark-headless: the game's own frame loop with offscreen video, scripted input and no pacing.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "main/frame_loop.h"
#include "platform/input_script.h"

namespace {

constexpr const char* kUsage =
    "usage: pelmark-headless [options]\n"
    "  --frames N          run N loop passes, then exit 0 (default 600)\n"
    "  --seed N            seed of the random source (default 1)\n"
    "  --data DIR          read pic/ and sound/ from DIR only\n"
    "  --input FILE        scripted input: lines 'F mouse X Y', 'F press NAME', 'F release NAME'\n"
    "                      (NAME: left right middle escape enter kp_enter s up down space key:N)\n"
    "  --trace FILE        JSON Lines trace, one line per loop pass\n"
    "  --trace-ops a,b     ops kept in the trace (default: all but draw_image)\n"
    "  --screenshot F:PATH save the frame drawn in pass F as a PNG (repeatable)\n"
    "  --audio-out PATH    the mixed audio as a 44.1 kHz stereo 16-bit WAV file\n"
    "  --help              this text\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "pelmark-headless: %s\n%s", message.c_str(), kUsage);
    return 2;
}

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

}  // namespace

int main(int argc, char** argv) {
    platform::StartOptions options;
    options.headless = true;
    options.seed = 1;
    options.seedGiven = true;
    long frames = 600;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return Usage("missing value after " + std::string(arg));
        const std::string_view value = argv[++i];
        long number = 0;
        if (arg == "--frames") {
            if (!ParseLong(value, 0, LONG_MAX, &number)) return Usage("bad --frames value");
            frames = number;
        } else if (arg == "--seed") {
            if (!ParseLong(value, 0, UINT_MAX, &number)) return Usage("bad --seed value");
            options.seed = static_cast<unsigned>(number);
        } else if (arg == "--data") {
            options.dataDir = value;
        } else if (arg == "--input") {
            options.inputScript = value;
        } else if (arg == "--trace") {
            options.traceFile = value;
        } else if (arg == "--trace-ops") {
            options.traceOps = SplitCommas(value);
            if (options.traceOps.empty()) return Usage("empty --trace-ops list");
        } else if (arg == "--screenshot") {
            const std::size_t colon = value.find(':');
            if (colon == std::string_view::npos || !ParseLong(value.substr(0, colon), 0, INT_MAX, &number) ||
                colon + 1 == value.size()) {
                return Usage("--screenshot wants F:PATH");
            }
            options.screenshots.emplace_back(static_cast<int>(number), std::string(value.substr(colon + 1)));
        } else if (arg == "--audio-out") {
            options.audioOut = value;
        } else {
            return Usage("unknown option " + std::string(arg));
        }
    }

    // A bad script line is the caller's mistake: name it before anything runs.
    if (!options.inputScript.empty()) {
        std::ifstream in(options.inputScript, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "pelmark-headless: cannot read %s\n", options.inputScript.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const platform::detail::ScriptParse parse = platform::detail::ParseInputScript(text.str());
        if (!parse.ok) {
            std::fprintf(stderr, "pelmark-headless: %s:%d: %s\n", options.inputScript.c_str(),
                         parse.errorLine, parse.error.c_str());
            return 2;
        }
    }

    return RunPelmark(options, frames);
}
