// Resident memory of the real game in headless mode, each part in a process of its own (the peak
// is the kernel's high-water mark of that process):
//   game        one whole game: title, start button, 3180 play updates with a shot every 40
//               frames, the result screen past its reveal, back to the title
//   round trips title <-> sound room N times (a track played on each visit); resident memory on
//               each return to the title, growth over the second half of the trips
//   games       M whole games in a row in one process; resident memory after each
//   long stays  the sound room visited 3 times for 3 s of real time each, long enough for the
//               background decoder to do all it is asked (the start of each of the five tracks;
//               only a track played is decoded to its end), then a whole game
//
//   bench_memory [round-trips=100] [games=20]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench_util.h"
#include "platform/sound.h"

namespace {

using bench::Driver;
using bench::Intent;

constexpr double kTargetPeakMiB = 80.0;
constexpr double kTargetGrowthMiB = 2.0;

long sampledPeakKiB = 0;  // highest resident memory read after any pass of this process

bool Step(Driver& driver, CSceneMgr& mgr, const Intent& in = {}) {
    double ms = 0;
    const bool ok = driver.Pass(mgr, in, &ms);
    sampledPeakKiB = std::max(sampledPeakKiB, bench::ResidentKiB());
    return ok;
}

bool On(const CSceneMgr& mgr, const char* scene) {
    return std::string(mgr.CurrentSceneName()) == scene;
}

// From the title through one whole game and its result back to the title. False if stuck.
bool PlayOneGame(Driver& driver, CSceneMgr& mgr) {
    static const int kTargets[8][2] = {{60, 120},  {120, 200}, {180, 160}, {240, 240},
                                       {300, 100}, {360, 120}, {420, 200}, {200, 160}};
    Intent press;
    press.mouseX = 240;
    press.mouseY = 440;
    press.left = true;
    for (int i = 0; i < 10; ++i) Step(driver, mgr);
    for (int i = 0; i < 6; ++i) Step(driver, mgr, press);
    for (int i = 0; i < 200 && !On(mgr, "CGameScene"); ++i) Step(driver, mgr);
    if (!On(mgr, "CGameScene")) return false;
    for (int f = 0; f < 4000 && On(mgr, "CGameScene"); ++f) {
        Intent shot;
        const int* target = kTargets[(f / 40) % 8];
        shot.mouseX = target[0];
        shot.mouseY = target[1];
        shot.left = f % 40 == 0;
        Step(driver, mgr, shot);
    }
    if (!On(mgr, "CResultScene")) return false;
    for (int i = 0; i < 200; ++i) Step(driver, mgr);
    Intent button;
    button.mouseX = 240;
    button.mouseY = 560;
    button.left = true;
    Step(driver, mgr, button);
    Step(driver, mgr);
    return On(mgr, "CMenuScene");
}

int PartGame() {
    if (!bench::StartHeadless(21)) return 1;
    Driver driver;
    CSceneMgr mgr;
    const bool ok = PlayOneGame(driver, mgr);
    std::printf("one whole game: %s; resident at the end %.1f MiB, highest sampled %.1f MiB\n",
                ok ? "completed" : "STUCK", bench::ResidentKiB() / 1024.0, sampledPeakKiB / 1024.0);
    platform::Shutdown();
    return ok ? 0 : 1;
}

int PartRoundTrips(int trips) {
    if (!bench::StartHeadless(22)) return 1;
    Driver driver;
    CSceneMgr mgr;
    Intent keyS, enter, escape;
    keyS.keysDown = {platform::key::kS};
    enter.keysDown = {platform::key::kEnter};
    escape.keysDown = {platform::key::kEscape};
    std::vector<long> rss, heap;
    for (int trip = 0; trip < trips; ++trip) {
        for (int i = 0; i < 20; ++i) Step(driver, mgr);
        Step(driver, mgr, keyS);
        Step(driver, mgr);
        if (!On(mgr, "CConfigScene")) break;
        Step(driver, mgr, enter);  // a track plays during the visit
        for (int i = 0; i < 30; ++i) Step(driver, mgr);
        Step(driver, mgr, escape);
        for (int i = 0; i < 5; ++i) Step(driver, mgr);
        if (!On(mgr, "CMenuScene")) break;
        rss.push_back(bench::ResidentKiB());
        heap.push_back(bench::HeapInUseKiB());
    }
    const bool ok = static_cast<int>(rss.size()) == trips;
    std::printf("round trips title <-> sound room: %zu of %d made; highest sampled resident %.1f MiB\n",
                rss.size(), trips, sampledPeakKiB / 1024.0);
    if (rss.size() >= 10) {
        // The first dozen trips fill what is kept for good (the allocator's arenas of the decoding
        // threads, kept font faces and texts); growth is measured over the second half, from trip 10
        // at the earliest.
        const std::size_t from = std::max<std::size_t>(10, rss.size() / 2);
        const double growth = (rss.back() - rss[from - 1]) / 1024.0;
        std::printf("  resident after trip 1 %.1f MiB, trip %zu %.1f MiB, trip %zu %.1f MiB\n",
                    rss[0] / 1024.0, from, rss[from - 1] / 1024.0, rss.size(), rss.back() / 1024.0);
        std::printf("  growth from trip %zu to the last: %.2f MiB (target under %.0f MiB: %s)\n", from,
                    growth, kTargetGrowthMiB, growth < kTargetGrowthMiB ? "met" : "MISSED");
        std::printf(
            "  C heap in use after trip 1 %.1f MiB, trip %zu %.1f MiB, trip %zu %.1f MiB (growth %.2f MiB)\n",
            heap[0] / 1024.0, from, heap[from - 1] / 1024.0, heap.size(), heap.back() / 1024.0,
            (heap.back() - heap[from - 1]) / 1024.0);
    }
    platform::Shutdown();
    return ok ? 0 : 1;
}

int PartGames(int games) {
    if (!bench::StartHeadless(23)) return 1;
    Driver driver;
    CSceneMgr mgr;
    std::vector<long> rss, heap;
    for (int g = 0; g < games; ++g) {
        if (!PlayOneGame(driver, mgr)) break;
        rss.push_back(bench::ResidentKiB());
        heap.push_back(bench::HeapInUseKiB());
    }
    const bool ok = static_cast<int>(rss.size()) == games;
    std::printf("whole games in one process: %zu of %d completed; highest sampled resident %.1f MiB\n",
                rss.size(), games, sampledPeakKiB / 1024.0);
    if (!rss.empty()) {
        std::printf("  resident after game 1 %.1f MiB", rss[0] / 1024.0);
        if (rss.size() > 1) std::printf(", game 2 %.1f MiB", rss[1] / 1024.0);
        std::printf(", game %zu %.1f MiB", rss.size(), rss.back() / 1024.0);
        if (rss.size() > 1) std::printf(" (growth from game 2 on: %.2f MiB)", (rss.back() - rss[1]) / 1024.0);
        std::printf("\n  C heap in use after game 1 %.1f MiB, game %zu %.1f MiB\n", heap[0] / 1024.0,
                    heap.size(), heap.back() / 1024.0);
    }
    platform::Shutdown();
    return ok ? 0 : 1;
}

int PartLongStays() {
    if (!bench::StartHeadless(24)) return 1;
    Driver driver;
    CSceneMgr mgr;
    Intent keyS, escape;
    keyS.keysDown = {platform::key::kS};
    escape.keysDown = {platform::key::kEscape};
    bool ok = true;
    for (int visit = 0; visit < 3 && ok; ++visit) {
        for (int i = 0; i < 20; ++i) Step(driver, mgr);
        Step(driver, mgr, keyS);
        Step(driver, mgr);
        ok = On(mgr, "CConfigScene");
        // At the game's own pace: the tracks decode in the background meanwhile.
        for (int i = 0; i < 180 && ok; ++i) {
            Step(driver, mgr);
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        Step(driver, mgr, escape);
        for (int i = 0; i < 5; ++i) Step(driver, mgr);
        ok = ok && On(mgr, "CMenuScene");
    }
    ok = ok && PlayOneGame(driver, mgr);
    std::printf("long stays in the sound room, then a game: %s; highest sampled resident %.1f MiB\n",
                ok ? "completed" : "STUCK", sampledPeakKiB / 1024.0);
    platform::Shutdown();
    return ok ? 0 : 1;
}

// Runs a part in a child process; returns its peak resident memory in KiB (-1 if it failed).
template <typename Part>
long InChild(Part part) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int code = part();
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

void PrintPeak(const char* what, long kib) {
    if (kib < 0) {
        std::printf("  peak resident, %s: FAILED\n", what);
        return;
    }
    std::printf("  peak resident (kernel high-water mark), %s: %.1f MiB (target under %.0f MiB: %s)\n", what,
                kib / 1024.0, kTargetPeakMiB, kib / 1024.0 < kTargetPeakMiB ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    const int trips = argc > 1 ? std::atoi(argv[1]) : 100;
    const int games = argc > 2 ? std::atoi(argv[2]) : 20;
    const long game = InChild(PartGame);
    PrintPeak("one whole game", game);
    const long round = InChild([&] { return PartRoundTrips(trips); });
    PrintPeak("round trips", round);
    const long many = InChild([&] { return PartGames(games); });
    PrintPeak("games in one process", many);
    const long stays = InChild(PartLongStays);
    PrintPeak("long stays in the sound room", stays);
    return game < 0 || round < 0 || many < 0 || stays < 0 ? 1 : 0;
}
