// Frames per second of the headless frame loop, in process: the title scene with the game's assets,
// the same with the trace on, and an empty data directory (every load fails, nothing to draw).
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "main/frame_loop.h"
#include "base/input.h"
#include "platform/system.h"
#include "platform/harness/start_options.h"

namespace {

// Runs the whole frame loop three times in one process, each time through Measure, which reads a
// wall clock and a process CPU clock around RunPelmark. Whatever RunPelmark does besides its
// frames is therefore in the figures too. CPU time adds up all threads, so it can exceed wall
// time.
double Seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Measure(const char* name, platform::StartOptions options, long frames) {
    // Input state outlives a run, so it is reset before each one and outside the timed span.
    ResetInput();
    const double wall0 = Seconds(CLOCK_MONOTONIC);
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    RunPelmark(options, frames);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("%-34s %6ld frames  wall %7.3f s  cpu %7.3f s  %8.0f fps (cpu)  %8.0f fps (wall)\n", name, frames,
                wall, cpu, frames / cpu, frames / wall);
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 600;
    const std::string scratch = std::filesystem::temp_directory_path() / ("pelmark-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch + "/empty");

    platform::StartOptions base;
    base.headless = true;
    base.seed = 1;
    base.seedGiven = true;

    platform::StartOptions title = base;
    title.dataDir = PELMARK_TEST_ASSETS;
    Measure("title scene", title, frames);

    // Differs from the run before only in the trace file, so the gap between the two is the cost
    // of tracing.
    platform::StartOptions traced = title;
    traced.traceFile = scratch + "/trace.jsonl";
    Measure("title scene, trace on", traced, frames);

    platform::StartOptions empty = base;
    empty.dataDir = scratch + "/empty";
    empty.traceFile = scratch + "/trace-empty.jsonl";
    Measure("empty data dir (nothing drawn), trace", empty, frames);

    // Comes after the last run, because the trace files and the empty data directory live in here.
    std::filesystem::remove_all(scratch);
    return 0;
}
