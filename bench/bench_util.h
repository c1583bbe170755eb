#pragma once
// Small helpers shared by the benchmark programs: timing, statistics, memory readings, and the
// game's frame loop driven pass by pass with input of the benchmark's own.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/input.h"
#include "main/frame_loop.h"
#include "main/pass_driver.h"
#include "platform/input.h"
#include "platform/system.h"
#include "scene/scene_mgr.h"
#include "platform/harness/start_options.h"

namespace bench {

using Clock = std::chrono::steady_clock;
inline constexpr double kFrameBudgetMs = 1000.0 / 60.0;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread: what a frame costs even when other processes share the cores.
inline double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One-minute load average of the machine, printed beside wall-clock figures.
inline double LoadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

struct Stats {
    double median = 0, p99 = 0, worst = 0;
    std::size_t count = 0;
};

inline Stats Summarise(std::vector<double> v) {
    Stats s;
    s.count = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[static_cast<std::size_t>(0.99 * static_cast<double>(v.size() - 1))];
    s.worst = v.back();
    return s;
}

// Resident memory now, from /proc/self/statm.
inline long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the C heap has handed out and not taken back (small blocks plus mmapped ones): tells a
// leak from memory the allocator merely keeps.
inline long HeapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// Highest resident memory of this process so far.
inline long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Starts the platform headless on the source tree's assets with a fixed seed, as the programs
// start it.
inline bool StartHeadless(unsigned seed) {
    platform::StartOptions options;
    options.headless = true;
    options.seed = seed;
    options.seedGiven = true;
    options.dataDir = PELMARK_TEST_ASSETS;
    if (!StartPlatform(options)) {
        std::fprintf(stderr, "cannot start the platform: %s\n", platform::StartError().c_str());
        return false;
    }
    ResetInput();
    return true;
}

// What the driver wants the scenes to see in the coming pass.
struct Intent {
    int mouseX = 0, mouseY = 0;
    bool left = false;               // left button down
    std::vector<int> keysDown;       // platform::key codes held this pass
};

// The game's own frame loop (main/frame_loop.h), pass by pass, with the input counters taken from
// an Intent instead of the devices by the game's rule (main/pass_driver.h).
class Driver {
public:
    // One pass; stores the wall time of update + draw (and its thread CPU time, and the wall time
    // of the pass's first step - present, pump, clear - where asked). False when the platform
    // reports the loop is over.
    bool Pass(CSceneMgr& mgr, const Intent& in, double* updateDrawMs, double* presentMs = nullptr,
              double* cpuMs = nullptr) {
        const auto p0 = Clock::now();
        if (!BeginPass()) return false;
        if (presentMs) *presentMs = Ms(Clock::now() - p0);
        CountInput(PassInput{in.mouseX, in.mouseY, in.left, in.keysDown});
        const double c0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        EndPass(mgr);
        *updateDrawMs = Ms(Clock::now() - t0);
        if (cpuMs) *cpuMs = ThreadCpuMs() - c0;
        return true;
    }
};

}  // namespace bench
