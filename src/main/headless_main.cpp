// pelmark-headless: the game's own frame loop with offscreen video, scripted input and no pacing.
#include <cstdio>
#include <string>

#include "main/frame_loop.h"
#include "main/options.h"
#include "main/verify.h"
#include "platform/harness/replay.h"
#include "platform/system.h"

namespace {

// --verify: the session played again with only what the rules read, its games on standard output.
int Verify(HeadlessRun& run) {
    if (run.options.inputScript.empty()) {
        std::fputs(
            "pelmark-headless: --verify wants the replay to verify (--input FILE, or - for standard input)\n",
            stderr);
        return 2;
    }
    if (!run.options.screenshots.empty() || !run.options.audioOut.empty()) {
        std::fputs(
            "pelmark-headless: --verify draws no picture and mixes no sound (no --screenshot, --audio-out)\n",
            stderr);
        return 2;
    }
    std::string error;
    if (!ReadInputFile(run, &error)) {
        std::fprintf(stderr, "pelmark-headless: %s\n", error.c_str());
        return 2;
    }
    // A replay says how long the session is; a plain input script does not.
    if (run.replayFile.empty() && !run.framesGiven) {
        std::fprintf(stderr,
                     "pelmark-headless: %s: not a replay (an input script verifies with --frames N)\n",
                     run.options.inputScript == "-" ? "standard input" : run.options.inputScript.c_str());
        return 2;
    }
    // Another version of the game may play the same input another way.
    if (!run.replayGame.empty() && run.replayGame != platform::GameVersion()) {
        std::fprintf(
            stderr,
            "pelmark-headless: cannot verify: the replay was recorded by pelmark %s, this is pelmark %s\n",
            run.replayGame.c_str(), platform::GameVersion());
        return 1;
    }
    run.options.rulesOnly = true;
    Verification verification;
    if (VerifySession(run.options, run.frames, &verification, &error) != 0) {
        std::fprintf(stderr, "pelmark-headless: cannot verify: %s\n", error.c_str());
        return 1;
    }
    const std::string text = VerificationText(verification);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fputs("pelmark-headless: cannot write the verification to standard output\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessRun run = DefaultHeadlessRun(600);
    std::string error;
    switch (ParseCommandLine(Program::Headless, argc, argv, run, &error)) {
        case CommandLine::Help:
            std::fputs(UsageText(Program::Headless).c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(VersionText(Program::Headless).c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "pelmark-headless: %s\n%s", error.c_str(),
                         UsageText(Program::Headless).c_str());
            return 2;
        case CommandLine::Run:
            break;
    }
    if (run.verify) return Verify(run);
    // A bad script line or a damaged replay is the caller's mistake: name it before anything runs.
    if (!ReadInputFile(run, &error)) {
        std::fprintf(stderr, "pelmark-headless: %s\n", error.c_str());
        return 2;
    }
    const int status = RunPelmark(run.options, run.frames);
    if (const int signal = platform::StopSignal(); signal != 0) {
        // Its outputs are whole, but it did not run all it was asked to.
        std::fprintf(stderr, "pelmark-headless: stopped by signal %d after %d of %ld passes\n", signal,
                     platform::FrameIndex(), run.frames);
        return 128 + signal;
    }
    return status;
}
