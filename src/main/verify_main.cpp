// pelmark-verify: pelmark-headless --verify as a program of its own, on the null platform. The rules
// read no pixel, no sample and no glyph, so it needs no SDL and none of the libraries behind it: it
// starts in a fraction of the headless runner's time, which is what a score board that starts one
// process for each replay pays most. verify_against_full holds its trace to the full headless run's.
#include <cstdio>
#include <string>

#include "main/options.h"
#include "main/verify.h"

int main(int argc, char** argv) {
    HeadlessRun run = DefaultHeadlessRun(600);
    std::string error;
    switch (ParseCommandLine(Program::Verify, argc, argv, run, &error)) {
        case CommandLine::Help:
            std::fputs(UsageText(Program::Verify).c_str(), stdout);
            return 0;
        case CommandLine::Version:
            std::fputs(VersionText(Program::Verify).c_str(), stdout);
            return 0;
        case CommandLine::Error:
            std::fprintf(stderr, "pelmark-verify: %s\n%s", error.c_str(), UsageText(Program::Verify).c_str());
            return 2;
        case CommandLine::Run:
            break;
    }
    return RunVerification(run, "pelmark-verify");
}
