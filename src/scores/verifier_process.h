#pragma once
// A replay is played again by the game's own program in a child process the board can always kill:
// CPU seconds and memory limited (setrlimit), no file of any size written (RLIMIT_FSIZE 0, the
// working folder /), a wall-clock timeout, its own process group killed on overrun. The replay goes
// in on the child's standard input; its standard output is read by replay_outcome.h, its standard
// error kept (the last KiB) for the reason of a refusal.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "scores/replay_outcome.h"

namespace scores {

struct VerifierConfig {
    // The program and its arguments; the replay comes on standard input.
    std::vector<std::string> command;
    OutcomeFormat format = OutcomeFormat::Trace;
    int cpuSeconds = 120;
    long long memoryBytes = 2LL << 30;
    int wallSeconds = 180;
};

// The command that re-plays with pelmark-verify or pelmark-headless (`program`: both take
// --verify), its data in `dataDir` if not empty.
VerifierConfig HeadlessVerifier(const std::string& program, const std::string& dataDir);

// Plays `replay` in a child. `cancel` set: the child is killed and the outcome says "cancelled"
// (interrupted() true) rather than refused.
struct Verdict {
    Outcome outcome;
    bool interrupted = false;  // cancelled, or the child could not be started: not the replay's fault
};
Verdict VerifyInChild(const std::string& replay, const VerifierConfig& config,
                      const std::atomic<bool>* cancel, const std::function<void()>& alive = {});

}  // namespace scores
