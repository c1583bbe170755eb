// pelmark: the game in a window. Its options (recording, replays, tracing, settings for one run)
// come from the same parser as the headless runner's.
#include <cstdio>
#include <string>

#include "main/frame_loop.h"
#include "main/options.h"
#include "platform/harness/start_options.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    HeadlessRun run = DefaultGameRun();
    std::string error;
    switch (ParseCommandLine(Program::Game, argc, argv, run, &error)) {
        case CommandLine::Help:
            std::fputs(UsageText(Program::Game).c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(VersionText(Program::Game).c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "pelmark: %s\n%s", error.c_str(), UsageText(Program::Game).c_str());
            platform::ReportStartFailure(error);
            return 2;
        case CommandLine::Run:
            break;
    }
    if (!ReadInputFile(run, &error)) {
        std::fprintf(stderr, "pelmark: %s\n", error.c_str());
        platform::ReportStartFailure(error);
        return 2;
    }
    // A session that may be compared with a headless run keeps the sound on the frame clock too, so
    // a sound is found playing or ended in the same frame in both.
    platform::StartOptions& options = run.options;
    options.soundOnFrameClock =
        !options.recordFile.empty() || !run.replayFile.empty() || !options.traceFile.empty();
    return RunPelmark(options, run.frames);
}
