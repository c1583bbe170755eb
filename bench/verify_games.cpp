// Games verified a second, a core: the scripted whole game (title, a game of 3,180 play updates, the
// result screen; tests/game/whole_game.input, seed 11, 3,900 passes) played by VerifySession with
// everything drawn, mixed and decoded (the full headless run) and with only what the rules read
// (pelmark-headless --verify), in this process; and pelmark-headless --verify and pelmark-verify
// (the same on the null platform, without SDL) as the process a score board starts for each replay,
// start-up included. Time is the CPU time of the whole process
// (of the child, for the process), all its threads, so items_per_second is games a second a core;
// wall_ms is the wall time of one game beside it.
//
//   bench_verify_games [--benchmark_min_time=5] ...
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/options.h"
#include "main/verify.h"
#include "platform/harness/input_script.h"

namespace {

constexpr long kPasses = 3900;

std::string Script() {
    return std::string(PELMARK_TEST_ASSETS) + "/../tests/game/whole_game.input";
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

platform::StartOptions WholeGame(bool rulesOnly) {
    HeadlessRun run = DefaultHeadlessRun(kPasses);
    run.options.seed = 11;
    run.options.dataDir = PELMARK_TEST_ASSETS;
    run.options.inputScript = Script();
    std::string error;
    if (!ReadInputFile(run, &error)) std::abort();
    run.options.rulesOnly = rulesOnly;
    return run.options;
}

void InProcess(benchmark::State& state, bool rulesOnly) {
    const platform::StartOptions options = WholeGame(rulesOnly);
    double wall = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        Verification verification;
        std::string error;
        if (VerifySession(options, kPasses, &verification, &error) != 0 || verification.games.size() != 1) {
            state.SkipWithError(error.c_str());
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ProcessCpuSeconds() - cpu0);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000.0 / static_cast<double>(state.iterations()));
}

void BM_WholeGameFullRun(benchmark::State& state) {
    InProcess(state, false);
}
void BM_WholeGameRulesOnly(benchmark::State& state) {
    InProcess(state, true);
}

// `program` --verify --input FILE (pelmark-headless, or pelmark-verify on the null platform): one
// child process a game, its own CPU time.
void WholeGameProcess(benchmark::State& state, const char* program) {
    std::vector<std::string> args = {program,   "--verify", "--frames", std::to_string(kPasses),
                                     "--seed",  "11",       "--data",   PELMARK_TEST_ASSETS,
                                     "--input", Script()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the verifier failed");
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["wall_ms"] = benchmark::Counter(wall * 1000.0 / static_cast<double>(state.iterations()));
}

void BM_WholeGameVerifyProcess(benchmark::State& state) {
    WholeGameProcess(state, PELMARK_HEADLESS_BIN);
}

void BM_WholeGameVerifierProgram(benchmark::State& state) {
    WholeGameProcess(state, PELMARK_VERIFY_BIN);
}

BENCHMARK(BM_WholeGameFullRun)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);
BENCHMARK(BM_WholeGameRulesOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeGameVerifyProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeGameVerifierProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
