/*
 * Turns a command line into a HeadlessRun, and the input file it names into commands, seed and
 * length. One table, kOptions, drives both parsing and usage text: each row holds the programs
 * that accept the option, its help and an action that checks the value and stores it in the run.
 * ParseCommandLine looks each argument up there, then checks the finished run for options that
 * clash and files that would overwrite one another. ReadInputFile has to come after parsing,
 * because a seed or length given on the command line takes precedence over a replay's.
 */
#include "main/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/harness/bounded_file.h"
#include "platform/harness/file_names.h"
#include "platform/harness/input_file.h"
#include "platform/trace.h"

// The one version of the game, from the top-level CMakeLists.txt's project(): --version prints it, and
// the Debian package's build checks its own version against it.
#ifndef PELMARK_VERSION
#error "PELMARK_VERSION must come from the build (the top-level CMakeLists.txt)"
#endif

namespace {

// 64 bits whatever `long` is: on Windows `long` has 32, and a bound such as UINT_MAX must not wrap.
bool ParseLong(std::string_view text, long long lo, long long hi, long long* out) {
    const std::string s(text);
    // strtoll turns an empty string into 0 with `end` on the terminator, which would pass the test
    // below as a valid 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an error left by an earlier call
    // would refuse a good number.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // `end` stops at the first character that is not part of the number: "12x" leaves it on the x
    // and is refused. Both bounds are inclusive.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Empty pieces are dropped, so "a,,b," gives a and b, and a lone comma gives an empty list. With
// no comma left, `end` becomes the text's size and `start` passes it, which ends the loop.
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

// An empty name would quietly write or read nothing.
bool NamesAFile(std::string_view value, std::string* why) {
    if (!value.empty()) return true;
    *why = "an empty file name";
    return false;
}

std::string EventKindList() {
    std::string list;
    for (const std::string_view kind : platform::trace::kEventKinds) {
        if (!list.empty()) list += ", ";
        list += kind;
    }
    return list;
}

// Bits, so that one option can belong to several programs: kBoth is 3 and kVerifying 6. Find and
// UsageText test them against Bit().
constexpr unsigned kGame = 1, kHeadless = 2, kBoth = kGame | kHeadless;
// pelmark-verify: what pelmark-headless --verify takes.
constexpr unsigned kVerify = 4, kVerifying = kHeadless | kVerify;

// Each option's action: false when its value is bad; `why` may then say what is wrong with it, else
// the table's message does.
using Take = bool (*)(std::string_view value, HeadlessRun& run, std::string* why);

struct Option {
    const char* name;
    const char* value;  // shown in the usage; nullptr: a flag without a value
    unsigned programs;
    const char* help;
    // Used when the action fails without filling `why`. It must not be nullptr, since TakeOption
    // reads its first character.
    const char* badValue;
    Take take;
};

const Option kOptions[] = {
    {"--frames", "N", kVerifying, "run N loop passes, then exit 0 (default 600; a replay's own length)",
     "bad --frames value",
     [](std::string_view v, HeadlessRun& run, std::string*) {
         run.framesGiven = true;
         long long n = 0;
         if (!ParseLong(v, 0, INT_MAX, &n)) return false;  // the pass counter's range
         run.frames = static_cast<long>(n);
         return true;
     }},
    {"--seed", "N", kBoth | kVerify,
     "seed of the random source (default: 1 headless, the time in the game;\n"
     "                      a replay's own seed)",
     "bad --seed value",
     [](std::string_view v, HeadlessRun& run, std::string*) {
         long long n = 0;
         if (!ParseLong(v, 0, UINT_MAX, &n)) return false;
         run.options.seed = static_cast<unsigned>(n);
         // Kept apart from the number because 0 is a valid seed.
         run.options.seedGiven = true;
         return true;
     }},
    {"--data", "DIR", kVerifying, "read pic/ and sound/ from DIR only", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         // An existing empty folder is fine (the game runs without data); one that is not there is a typo.
         std::error_code ec;
         if (v.empty() || !std::filesystem::is_directory(platform::FilePath(std::string(v)), ec)) {
             *why = "no folder named '" + std::string(v) + "'";
             return false;
         }
         run.options.dataDir = v;
         return true;
     }},
    {"--input", "FILE", kVerifying,
     "scripted input or a replay ('-': standard input): lines 'F mouse X Y',\n"
     "                      'F press NAME', 'F release NAME'\n"
     "                      (NAME: left right middle escape enter kp_enter s up down space key:N)",
     "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.options.inputScript = v;
         return NamesAFile(v, why);
     }},
    {"--salvage", nullptr, kHeadless,
     "play a replay with no end line (a recording cut short) up to its last whole pass", "",
     [](std::string_view, HeadlessRun& run, std::string*) {
         run.salvage = true;
         return true;
     }},
    {"--record", "FILE", kBoth, "write a replay of this session to FILE", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.options.recordFile = v;
         return NamesAFile(v, why);
     }},
    {"--replay", "FILE", kGame, "play a replay back in the window (your own input is ignored)", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.replayFile = v;
         // The file goes into both fields: inputScript is what ReadInputFile opens, while a
         // non-empty replayFile makes it insist on a replay and lets ParseCommandLine refuse
         // --record and --board beside it.
         run.options.inputScript = v;
         return NamesAFile(v, why);
     }},
    {"--verify", nullptr, kVerifying,
     "play the --input replay again drawing and mixing nothing; print each game's\n"
     "                      mission clears (see pelmark-headless(6))",
     "",
     [](std::string_view, HeadlessRun& run, std::string*) {
         run.verify = true;
         return true;
     }},
    {"--trace", "FILE", kBoth | kVerify, "JSON Lines trace, one line per loop pass", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.options.traceFile = v;
         return NamesAFile(v, why);
     }},
    {"--trace-ops", "a,b", kBoth | kVerify, "event kinds kept in the trace (default: all but draw_image)", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         std::vector<std::string> kinds = SplitCommas(v);
         if (kinds.empty()) *why = "empty list (the kinds: " + EventKindList() + ")";
         // `why` doubles as the failure flag, so it must arrive empty, as TakeOption passes it.
         // The loop does not stop at an unknown kind: with two of them, the message names the
         // later one.
         for (const std::string& kind : kinds) {
             if (!platform::trace::IsEventKind(kind)) {
                 *why = "no event kind named '" + kind + "' (the kinds: " + EventKindList() + ")";
             }
         }
         if (!why->empty()) return false;
         run.options.traceOps = std::move(kinds);
         return true;
     }},
    {"--screenshot", "F:PATH", kHeadless, "save the frame drawn in pass F as a PNG (repeatable)",
     "--screenshot wants F:PATH",
     [](std::string_view v, HeadlessRun& run, std::string*) {
         // The first colon splits the value, so the path may hold more of them: "120:C:/a.png" is
         // pass 120 and the path "C:/a.png". "5:" is refused for its missing path, ":a.png" for
         // its missing number.
         const std::size_t colon = v.find(':');
         long long n = 0;
         if (colon == std::string_view::npos || !ParseLong(v.substr(0, colon), 0, INT_MAX, &n) ||
             colon + 1 == v.size()) {
             return false;
         }
         run.options.screenshots.emplace_back(static_cast<int>(n), std::string(v.substr(colon + 1)));
         return true;
     }},
    {"--audio-out", "PATH", kHeadless, "the mixed audio as a 44.1 kHz stereo 16-bit WAV file", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.options.audioOut = v;
         return NamesAFile(v, why);
     }},
    {"--board", "URL", kGame,
     "play for the world score board at URL (http:// or https://): a challenge at\n"
     "                      the start, each game submitted; also 'board = URL' in settings.ini",
     "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         if (!v.starts_with("http://") && !v.starts_with("https://")) {
             *why = "the board's address is http://HOST[:PORT][/PATH] or https://...";
             return false;
         }
         run.board = v;
         return true;
     }},
    {"--name", "NAME", kGame, "your name on the board (made on first use); also 'name = NAME'", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         // The limit counts bytes, not letters: a name of three-byte UTF-8 letters may have 66 of
         // them (198 bytes), while 67 make 201 and are refused.
         if (v.empty() || v.size() > 200 || v.find_first_of("\t\r\n") != std::string_view::npos) {
             *why = "a name is one line of 1 to 200 bytes";
             return false;
         }
         run.playerName = v;
         return true;
     }},
    {"--submit", "FILE", kGame, "send a replay recorded while playing for the board, print its verdict", "",
     [](std::string_view v, HeadlessRun& run, std::string* why) {
         run.submitFile = v;
         return NamesAFile(v, why);
     }},
    {"--fullscreen", nullptr, kGame, "fullscreen for this run (F11 or Alt+Enter toggles)", "",
     [](std::string_view, HeadlessRun& run, std::string*) {
         // The last of --fullscreen and --windowed wins: given in that order, they leave 0.
         run.options.fullscreenOverride = 1;
         return true;
     }},
    {"--windowed", nullptr, kGame, "in a window for this run", "",
     [](std::string_view, HeadlessRun& run, std::string*) {
         run.options.fullscreenOverride = 0;
         return true;
     }},
    {"--volume", "0-100", kGame, "master volume for this run, in percent", "--volume wants 0 to 100",
     [](std::string_view v, HeadlessRun& run, std::string*) {
         long long n = 0;
         if (!ParseLong(v, 0, 100, &n)) return false;
         run.options.volumeOverride = static_cast<int>(n);
         return true;
     }},
};

unsigned Bit(Program p) {
    switch (p) {
        case Program::Game:
            return kGame;
        case Program::Headless:
            return kHeadless;
        case Program::Verify:
            return kVerify;
    }
    return 0;
}

const char* Name(Program p) {
    switch (p) {
        case Program::Game:
            return "pelmark";
        case Program::Headless:
            return "pelmark-headless";
        case Program::Verify:
            return "pelmark-verify";
    }
    return "";
}

// A row for another program counts as not found: --board has kGame (1), pelmark-headless has bit
// 2, and 1 & 2 is 0, so the user is told the option is unknown. The name must match whole, so
// "--trace" does not find --trace-ops.
const Option* Find(Program program, std::string_view name) {
    for (const Option& o : kOptions) {
        if (name == o.name && (o.programs & Bit(program)) != 0) return &o;
    }
    return nullptr;
}

// Runs the row's action and, on failure, picks the message: `why` first, then the row's badValue,
// then a general one. "--volume 150" leaves `why` empty and reports "--volume wants 0 to 100"; an
// empty --record reports "--record: an empty file name". `error` may be nullptr when only the
// result matters.
OptionTaken TakeOption(const Option& o, std::string_view value, HeadlessRun& run, std::string* error) {
    std::string why;
    if (o.take(value, run, &why)) return OptionTaken::Yes;
    if (error == nullptr) return OptionTaken::Bad;
    if (!why.empty()) {
        *error = std::string(o.name) + ": " + why;
    } else {
        *error = o.badValue[0] != '\0' ? o.badValue : std::string("bad ") + o.name + " value";
    }
    return OptionTaken::Bad;
}

// Every file the run writes, with the option that names it.
std::vector<std::pair<std::string, std::string>> Outputs(const HeadlessRun& run) {
    const platform::StartOptions& o = run.options;
    std::vector<std::pair<std::string, std::string>> outputs;
    if (!o.traceFile.empty()) outputs.emplace_back("--trace", o.traceFile);
    if (!o.audioOut.empty()) outputs.emplace_back("--audio-out", o.audioOut);
    if (!o.recordFile.empty()) outputs.emplace_back("--record", o.recordFile);
    // Screenshots go last, so one that shares a file with another output is the one
    // ParseCommandLine's message blames.
    for (const auto& [pass, path] : o.screenshots) outputs.emplace_back("--screenshot", path);
    return outputs;
}

// How a file is named in messages.
std::string Named(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

}  // namespace

HeadlessRun DefaultHeadlessRun(long frames) {
    HeadlessRun run;
    run.options.headless = true;  // which the platform seeds with 1 unless told otherwise
    run.frames = frames;
    return run;
}

HeadlessRun DefaultGameRun() {
    HeadlessRun run;
    run.options.rememberSettings = true;
    // Negative means no pass limit in RunPelmark. A replay's length replaces it in ReadInputFile,
    // since pelmark has no --frames to set framesGiven.
    run.frames = -1;
    return run;
}

// Unknown leaves `run` and `error` untouched, so a test driver can try the name against options of
// its own. The clash checks at the end of ParseCommandLine do not run here.
OptionTaken TakeHeadlessOption(std::string_view name, std::string_view value, HeadlessRun& run,
                               std::string* error) {
    const Option* o = Find(Program::Headless, name);
    return o != nullptr ? TakeOption(*o, value, run, error) : OptionTaken::Unknown;
}

CommandLine ParseCommandLine(Program program, int argc, char** argv, HeadlessRun& run, std::string* error) {
    // Arguments are taken strictly left to right: --help ends the parse as soon as it is met, but
    // a bad option before it is reported instead.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return CommandLine::Help;
        if (arg == "--version") return CommandLine::Version;
        if (arg.size() < 2 || arg[0] != '-') {
            *error = "unexpected argument '" + std::string(arg) + "'";
            return CommandLine::Error;
        }
        // "--name value" or "--name=value".
        const std::size_t equals = arg.find('=');
        // Only the first '=' splits, so "--record=a=b" names the file "a=b". Without one, `equals`
        // is npos and substr takes the whole argument.
        const std::string_view name = arg.substr(0, equals);
        const Option* o = Find(program, name);
        if (o == nullptr) {
            *error = "unknown option " + std::string(name);
            return CommandLine::Error;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (o->value == nullptr) {
                *error = std::string(name) + " takes no value";
                return CommandLine::Error;
            }
            value = arg.substr(equals + 1);
        } else if (o->value != nullptr) {
            if (i + 1 >= argc) {
                *error = "missing value after " + std::string(name);
                return CommandLine::Error;
            }
            // The next argument is the value whatever it looks like, so "--input -" works and
            // "--record --trace" records into a file called "--trace". The increment keeps the
            // loop from reading it again as an option.
            value = argv[++i];
        }
        if (TakeOption(*o, value, run, error) != OptionTaken::Yes) return CommandLine::Error;
    }
    // The checks from here on wait until every argument is read, so the order of the options does
    // not matter. Only a board named on the command line counts; main's FindBoard passes over the
    // one in the settings when a replay is watched.
    if (!run.board.empty() && !run.replayFile.empty()) {
        *error = "--board and --replay cannot be used together: a replay plays no new session";
        return CommandLine::Error;
    }
    if (!run.options.recordFile.empty() && !run.replayFile.empty()) {
        *error = "--record and --replay cannot be used together";
        return CommandLine::Error;
    }
    // Writing over the input (or one output over another) would destroy what the run reads or writes.
    const auto outputs = Outputs(run);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, path] = outputs[i];
        if (platform::SameFile(path, run.options.inputScript)) {
            *error = option;
            *error += " " + path + " is the input file " + run.options.inputScript +
                      ": writing it would destroy it";
            return CommandLine::Error;
        }
        // Each pair is compared once, later against earlier: with --trace x --record x, the trace
        // is entry 0 and the recording entry 1, so the message is "--record x is also the file of
        // --trace".
        for (std::size_t j = 0; j < i; ++j) {
            // Screenshots may share a file only with each other; against a trace, recording or
            // sound file the test below still applies.
            if (option == "--screenshot" && outputs[j].first == option) continue;  // as asked: the later one
            if (path == outputs[j].second || platform::SameFile(path, outputs[j].second)) {
                *error = option;
                *error += " " + path + " is also the file of " + outputs[j].first;
                return CommandLine::Error;
            }
        }
    }
    return CommandLine::Run;
}

std::string UsageText(Program program) {
    std::string text = std::string("usage: ") + Name(program) + " [options]\n";
    if (program == Program::Verify) {
        text +=
            "Plays a replay again with only what the game's rules read and prints each game's\n"
            "mission clears, as pelmark-headless --verify does (see pelmark-verify(6)).\n";
    }
    for (const Option& o : kOptions) {
        // The same test as Find's, so the text lists just the rows the parser accepts for this
        // program.
        if ((o.programs & Bit(program)) == 0) continue;
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the left column to 22 characters, the indent that the further lines of `help` carry
        // themselves. "  --screenshot F:PATH" is 21 long and gets one space; a text of 22 or more
        // would still get one.
        if (left.size() < 22)
            left.resize(22, ' ');
        else
            left += ' ';
        text += left + o.help + "\n";
    }
    // These two have no row in the table, as ParseCommandLine answers them before it calls Find.
    text += "  --help              this text\n";
    text += "  --version           the version, then exit\n";
    return text;
}

std::string VersionText(Program program) {
    return std::string(Name(program)) + " " + PELMARK_VERSION + "\n";
}

bool ReadInputFile(HeadlessRun& run, std::string* error) {
    const std::string& path = run.options.inputScript;
    if (path.empty()) return true;
    // --replay insists on a replay; --input takes a replay or a plain script.
    platform::InputFile file = platform::ReadInputFile(path, !run.replayFile.empty(), run.salvage);
    // Nothing in `run` has changed yet, so a failed read leaves it as it was parsed.
    if (!file.ok) {
        *error = file.error;
        return false;
    }
    if (file.replay) {
        if (file.salvaged) {
            std::fprintf(stderr, "pelmark-headless: %s: no end line; played up to its last whole pass, %ld\n",
                         Named(path).c_str(), file.passes);
        }
        // Also marks a replay that came through --input, which until now was known only as
        // inputScript.
        run.replayFile = path;
        run.replayGame = file.game;
        // With --seed 7, a replay recorded from another seed plays with 7. Otherwise its own seed
        // is stored and marked as given, just as one from the command line would be.
        if (!run.options.seedGiven) {
            run.options.seed = file.seed;
            run.options.seedGiven = true;
        }
        // With --frames 100 a replay of 5000 passes stops after 100; without it the run lasts
        // 5000, whatever default the program began with.
        if (!run.framesGiven) run.frames = file.passes;
    }
    run.options.inputCommands = std::move(file.commands);
    return true;
}
