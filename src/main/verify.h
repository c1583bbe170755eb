#pragma once
// Verification of a session (pelmark-headless --verify): the session played again by the game's own
// loop and scenes with the platform doing only what the rules read (StartOptions::rulesOnly), and
// each game's mission clears watched as the play scene counts them. Nothing here decides a clear:
// the play scene and its object manager do.
//
// What --verify prints on standard output, one line per game of the session (each play scene, in
// order, numbered from 1), then one last line:
//
//   game 1 cleared 3 passes 2710 clears 1200,1900,2710 ended result
//   game 2 cleared 0 passes 0 clears - ended title
//   end passes 3900 games 2
//
//   cleared  missions cleared in that game (0 to 3)
//   passes   the play scene's updates counted from its first (the countdown's first included) up to
//            and including the one in which its last mission cleared; 0 when none cleared
//   clears   for each mission cleared, in order, the update (counted the same way) in which it
//            cleared, comma separated; "-" when none (two missions cleared in one update give the
//            same number twice)
//   ended    result: the game ran out its clock (or cleared its third mission) and asked for the
//            result screen; title: it was left with Escape; running: the session ended during it
//   end      the passes the session ran (the replay's own length), and the number of game lines
//
// Words are separated by one space, lines end in "\n", and nothing else is printed on standard
// output. A session that cannot be verified prints nothing there; the reason goes to stderr and the
// exit status is not 0.
#include <string>
#include <vector>

#include "main/frame_loop.h"
#include "main/options.h"
#include "platform/harness/start_options.h"

struct VerifiedGame {
    enum class End { Running, Result, Title };
    std::vector<long> clears;  // the update of the game in which each mission cleared, counted from 1
    End ended = End::Running;
    int Cleared() const { return static_cast<int>(clears.size()); }
    long Passes() const { return clears.empty() ? 0 : clears.back(); }
};

struct Verification {
    std::vector<VerifiedGame> games;
    long passes = 0;  // passes run
};

// Plays `maxPasses` passes (the whole replay) from `options` and watches every game. 0 when every
// pass ran and every output asked for was written; else the process exit code (1) with the reason in
// `error`. `hooks` are the test drivers' (main/frame_loop.h).
int VerifySession(const platform::StartOptions& options, long maxPasses, Verification* result,
                  std::string* error, const LoopHooks& hooks = {});

// The lines --verify prints (above).
std::string VerificationText(const Verification& verification);

// The whole of pelmark-headless --verify and of pelmark-verify, after the command line: checks what
// was asked, reads the --input replay, plays it and prints its lines. The exit status (0, 1 or 2 as
// above); messages on stderr start with `program`.
int RunVerification(HeadlessRun& run, const char* program);
