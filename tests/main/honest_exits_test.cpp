// A run that could not do what it was asked says so on stderr, once, and exits non-zero: mistakes on
// the command line (2), outputs that did not reach the disk whole (1).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main/options.h"

namespace {

namespace fs = std::filesystem;

// Runs the headless runner as a child process and checks its exit status together with what it
// wrote on stderr, then checks the command-line parser directly, in-process. RunHeadless builds a
// shell command, sends stderr to a file in the caller's work folder and hands back both results as
// an Outcome; Count then shows whether the expected message came exactly once. The parser test
// builds an argv from each row and compares the outcome and, for errors, the whole message. Both
// tests are tables, so a new case is normally one more row.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the headless runner with `args`, keeping its stderr apart from its stdout.
Outcome RunHeadless(const std::string& args, const fs::path& work) {
    // Calls with the same work folder share this file. The shell's redirection empties it first,
    // so a call reads just its own messages, but two such calls must not overlap.
    const fs::path errFile = work / "stderr.txt";
    // The shell splits `args` at its spaces, which lets one string carry several options. Paths
    // put into it must therefore hold no spaces or shell characters.
    const std::string command =
        std::string(PELMARK_HEADLESS_BIN) + " " + args + " >/dev/null 2>" + errFile.string();
    Outcome out;
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512
    // and has to be unpacked. Anything but a normal exit becomes -1, a status no case expects.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::FILE* f = std::fopen(errFile.c_str(), "r");
    if (f != nullptr) {
        // fread adds no terminating zero, so the loop appends exactly the n bytes it got; a
        // message longer than 512 bytes comes in several pieces.
        char buf[512];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.err.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Searches again from one character past each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". `part` must not be empty, since an empty string matches at every position.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(HonestExits, EveryFailureIsSaidOnceAndEndsTheRunNonZero) {
    // The process id keeps test runs going on side by side out of each other's folder.
    const fs::path work = fs::temp_directory_path() / ("pelmark-exits-" + std::to_string(::getpid()));
    fs::create_directories(work);
    // Must never be created: the cases below rely on paths under it failing for want of the
    // folder.
    const std::string missing = (work / "no-such-folder").string();
    struct Case {
        const char* what;
        std::string args;
        int status;
        std::string said;  // a part of the message, expected exactly once
    };
    // /dev/full opens like an ordinary file but refuses writes with "no space left", so those rows
    // pass only if the runner notices a failure while writing or closing. The rows with a missing
    // folder cover the failure to open.
    const std::vector<Case> cases = {
        // Outputs that cannot be written whole: the run itself goes on to its end.
        {"trace to a full disk", "--frames 30 --trace /dev/full", 1, "cannot write the trace file /dev/full"},
        {"WAV file to a full disk", "--frames 30 --audio-out /dev/full", 1, "cannot write /dev/full"},
        {"WAV file into a missing folder", "--frames 3 --audio-out " + missing + "/mix.wav", 1,
         "cannot write " + missing + "/mix.wav"},
        {"screenshot into a missing folder", "--frames 3 --screenshot 1:" + missing + "/shot.png", 1,
         "no folder " + missing + " for screenshot"},
        {"screenshot to a full disk", "--frames 3 --screenshot 1:/dev/full", 1,
         "cannot write screenshot /dev/full"},
        {"screenshot of a pass never drawn", "--frames 3 --screenshot 9:" + (work / "late.png").string(), 1,
         "pass 9 was never drawn"},
        // Mistakes on the command line: nothing runs.
        {"data folder that is not there", "--frames 3 --data " + missing, 2, "--data: no folder named"},
        {"unknown option", "--frames 3 --bogus 4", 2, "unknown option --bogus"},
        {"unknown option without a value", "--bogus", 2, "unknown option --bogus"},
        {"event kind that does not exist", "--frames 3 --trace-ops draw_image,bogus", 2,
         "no event kind named 'bogus' (the kinds: change_scene, draw_image,"},
        {"option without its value", "--frames", 2, "missing value after --frames"},
        {"bad number", "--seed -1", 2, "bad --seed value"},
        {"stray argument", "600", 2, "unexpected argument '600'"},
    };
    for (const Case& c : cases) {
        // Systems without /dev/full skip just these rows; the others still run.
        if (c.args.find("/dev/full") != std::string::npos && !fs::exists("/dev/full")) continue;
        const Outcome out = RunHeadless(c.args, work);
        EXPECT_EQ(out.status, c.status) << c.what << "\n" << out.err;
        // Both 0 and 2 fail here: a message that was lost as well as one reported by two layers.
        EXPECT_EQ(Count(out.err, c.said), 1u) << c.what << ": expected \"" << c.said << "\" once in\n"
                                              << out.err;
    }
    // The same outputs where they can be written: all is well.
    const Outcome good =
        RunHeadless("--frames 30 --trace " + (work / "t.jsonl").string() + " --audio-out " +
                        (work / "m.wav").string() + " --screenshot 1:" + (work / "s.png").string() +
                        " --data " + work.string() + " --trace-ops change_scene,set_mouse",
                    work);
    EXPECT_EQ(good.status, 0) << good.err;
    // The checks above are EXPECTs, which do not return from the test, so the folder is removed
    // even after a failed row.
    fs::remove_all(work);
}

// The parser both programs share: each program takes only its own options, "--name=value" works,
// and every mistake is named.
TEST(CommandLine, EachProgramTakesItsOwnOptionsAndNamesEachMistake) {
    struct Case {
        Program program;
        std::vector<std::string> args;
        CommandLine outcome;
        // The full message, compared for Error rows only; the other rows leave it empty.
        std::string error;
    };
    // The seed 4000000000 is above the signed 32-bit limit of 2147483647 but below the unsigned
    // one, so the row guards the upper half of the range. In the last two rows --help and
    // --version come before --bogus and decide the outcome, so the unknown option is not reported.
    const std::vector<Case> cases = {
        {Program::Headless, {"--frames", "5", "--seed=9", "--trace-ops=movie"}, CommandLine::Run, ""},
        {Program::Game, {"--fullscreen", "--volume=40"}, CommandLine::Run, ""},
        {Program::Game, {"--seed", "4000000000"}, CommandLine::Run, ""},
        {Program::Game, {"--seed", "-1"}, CommandLine::Error, "bad --seed value"},
        {Program::Game, {"--fullscreen=yes"}, CommandLine::Error, "--fullscreen takes no value"},
        {Program::Game, {"--frames", "5"}, CommandLine::Error, "unknown option --frames"},
        {Program::Headless, {"--replay=x.replay"}, CommandLine::Error, "unknown option --replay"},
        {Program::Game, {"--verify"}, CommandLine::Error, "unknown option --verify"},
        {Program::Headless, {"-x"}, CommandLine::Error, "unknown option -x"},
        {Program::Headless, {"-"}, CommandLine::Error, "unexpected argument '-'"},
        {Program::Game,
         {"--trace-ops", ",,"},
         CommandLine::Error,
         "--trace-ops: empty list (the kinds: change_scene, draw_image, draw_text, movie, play_sound, "
         "release_all_images, release_all_sounds, set_mouse, stop_sound)"},
        {Program::Game, {"--volume"}, CommandLine::Error, "missing value after --volume"},
        {Program::Game, {"--board=http://127.0.0.1:8080", "--name", "Zoé"}, CommandLine::Run, ""},
        {Program::Game,
         {"--board", "board.example.org"},
         CommandLine::Error,
         "--board: the board's address is http://HOST[:PORT][/PATH] or https://..."},
        {Program::Game, {"--name="}, CommandLine::Error, "--name: a name is one line of 1 to 200 bytes"},
        {Program::Game,
         {"--board", "http://b", "--replay", "x.replay"},
         CommandLine::Error,
         "--board and --replay cannot be used together: a replay plays no new session"},
        {Program::Headless, {"--board", "http://b"}, CommandLine::Error, "unknown option --board"},
        {Program::Headless, {"--seed", "7", "--help", "--bogus"}, CommandLine::Help, ""},
        {Program::Game, {"--volume=40", "--version", "--bogus"}, CommandLine::Version, ""},
    };
    for (const Case& c : cases) {
        // Takes the place of argv[0], the program's name, so that the row's own words start at
        // index 1 as they do in main.
        std::vector<std::string> words = {"prog"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of `words`, so that vector must be complete before
        // this loop and outlive the parse. No null pointer ends this argv; the count passed along
        // is its only end mark.
        for (std::string& w : words) argv.push_back(w.data());
        // A fresh set of defaults for each row keeps the options parsed for one row from reaching
        // the next.
        HeadlessRun run = c.program == Program::Game ? DefaultGameRun() : DefaultHeadlessRun(600);
        std::string error;
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        // The parse happens while the comparison is evaluated, so `error` is already filled when
        // the failure text and the check below read it.
        EXPECT_EQ(ParseCommandLine(c.program, static_cast<int>(argv.size()), argv.data(), run, &error),
                  c.outcome)
            << label << ": " << error;
        if (c.outcome == CommandLine::Error) {
            EXPECT_EQ(error, c.error) << label;
        }
    }
}

}  // namespace
