// Speed of the headless runner over a whole scripted game (title, start button, 3180 play
// updates, the result screen): the real pelmark-headless process, timed from its start to its
// exit, several runs. Frames per second = loop passes / wall time (process start-up included).
//
//   bench_headless_game [runs=3] [passes=3372]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Runs the headless program as a child process, once per run, first without and then with a trace
// file. RunOnce forks, waits and returns the child's wall and CPU time; Series turns these into
// frames per second and prints the median, best and worst. Only the untraced series is held
// against this target. A failed run ends its series without figures, but the next series still
// runs.
constexpr double kTargetFps = 1500.0;

// `ok` starts false, so an early return counts as a failed run. The times mean something only when
// it is true.
struct RunResult {
    bool ok = false;
    double wallS = 0;
    double cpuS = 0;
};

RunResult RunOnce(long passes, bool trace) {
    const std::string frames = std::to_string(passes);
    const std::string script = std::string(PELMARK_TEST_ASSETS) + "/../tests/game/whole_game.input";
    // The process id keeps benchmarks running side by side from sharing a trace file.
    const std::string tracePath = "/tmp/bench_headless_game." + std::to_string(getpid()) + ".jsonl";
    std::vector<std::string> args = {PELMARK_HEADLESS_BIN, "--frames", frames, "--seed", "11",
                                     "--data", PELMARK_TEST_ASSETS, "--input", script};
    if (trace) args.insert(args.end(), {"--trace", tracePath});
    std::vector<char*> argv;
    // These pointers refer to the strings inside `args`, so `args` must be complete by now and
    // outlive the execv call. The list ends with a null pointer, as execv requires.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the parent's exit handlers and buffered output,
        // which fork has copied.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs do not add to its CPU time.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return result;
    result.wallS = std::chrono::duration<double>(Clock::now() - t0).count();
    result.cpuS = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                  (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child killed by a signal or ending with a nonzero status, 127 included, is a failure.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (trace) unlink(tracePath.c_str());
    return result;
}

void Series(const char* label, int runs, long passes, bool trace) {
    std::vector<double> fps;
    double cpuFps = 0;
    for (int i = 0; i < runs; ++i) {
        const RunResult r = RunOnce(passes, trace);
        if (!r.ok) {
            std::printf("  %s: run %d FAILED\n", label, i + 1);
            return;
        }
        fps.push_back(passes / r.wallS);
        cpuFps = std::max(cpuFps, passes / r.cpuS);
    }
    std::sort(fps.begin(), fps.end());
    std::printf("  %-22s median %7.0f frames/s  best %7.0f  worst %7.0f  (per CPU second: %.0f)%s\n", label,
                fps[fps.size() / 2], fps.back(), fps.front(), cpuFps,
                trace ? "" : (fps[fps.size() / 2] > kTargetFps ? "  target over 1500: met" : "  target over 1500: MISSED"));
}

}  // namespace

int main(int argc, char** argv) {
    // At least one run, since Series reads the middle, first and last entries of its list. Text
    // that is not a number becomes 0 and is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const long passes = argc > 2 ? std::atol(argv[2]) : 3372;
    std::printf("whole scripted game in pelmark-headless: %ld passes (title, 3180 play updates, result), %d runs\n",
                passes, runs);
    Series("no trace", runs, passes, false);
    Series("full trace", runs, passes, true);
    return 0;
}
