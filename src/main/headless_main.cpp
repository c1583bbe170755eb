// pelmark-headless: the game's own frame loop with offscreen video, scripted input and no pacing.
#include <cstdio>
#include <string>

#include "main/frame_loop.h"
#include "main/options.h"
#include "main/verify.h"
#include "platform/system.h"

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
    if (run.verify) return RunVerification(run, "pelmark-headless");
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
