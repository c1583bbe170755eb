// pelmark-headless: the game's own frame loop with offscreen video, scripted input and no pacing.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "main/frame_loop.h"
#include "main/headless_options.h"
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

}  // namespace

int main(int argc, char** argv) {
    HeadlessRun run = DefaultHeadlessRun(600);
    const platform::StartOptions& options = run.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return Usage("missing value after " + std::string(arg));
        std::string error;
        switch (TakeHeadlessOption(arg, argv[++i], run, &error)) {
            case OptionTaken::Yes:
                break;
            case OptionTaken::Bad:
                return Usage(error);
            case OptionTaken::Unknown:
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

    return RunPelmark(options, run.frames);
}
