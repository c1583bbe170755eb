// Frame times of the real scenes in headless mode (drawn on the CPU, as always), update plus draw:
//  1. steady frames of each scene's busiest state, each measured frame starting from that state
//     (setting it up is not timed):
//       title      16 ripples with their satellites while the closing iris runs
//       play       40 drops, 4 shots, 200 fragments, 40 splashes, the movie playing, numbers drawn
//       result     after the reveal, all three badges and the rank shown
//       sound room a track playing
//  2. scene switches: the pass in which a scene is constructed (the old one destroyed, the new one
//     built, updated and drawn), for start-up, title -> play, play -> result, result -> title,
//     title -> sound room and sound room -> title, each switch made several times.
// The present step (movie ticks, headless audio mixing) is timed apart and shown beside.
//
//   bench_frames [frames-per-scene=600] [switch-rounds=5]
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench_util.h"
#include "crowded_field.h"
#include "object/object_mgr.h"
#include "platform/graphics.h"
#include "platform/movie.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "scene/config_scene.h"
#include "scene/game_scene.h"
#include "scene/menu_scene.h"
#include "scene/menu_state.h"
#include "scene/result_scene.h"

namespace {

using bench::Driver;
using bench::Intent;

void Report(const char* name, const std::vector<double>& frames, const std::vector<double>& cpu,
            const std::vector<double>& presents) {
    const bench::Stats f = bench::Summarise(frames);
    const bench::Stats c = bench::Summarise(cpu);
    const bench::Stats p = bench::Summarise(presents);
    std::printf("  %-10s wall: median %6.3f  p99 %6.3f  worst %7.3f ms (%5.1f%% of 16.7) | CPU: median %6.3f  worst %6.3f ms | present: median %.3f worst %.3f ms\n",
                name, f.median, f.p99, f.worst, 100 * f.worst / bench::kFrameBudgetMs, c.median, c.worst, p.median,
                p.worst);
}

// Title: every ripple alive at a different age, satellites shown, the iris half closed.
void BusyTitle(CMenuScene* title, int i) {
    for (int r = 0; r < kRippleCount; ++r) {
        Ripple& ripple = Ripples[r];
        ripple.active = true;
        ripple.age = 5.0 + 15.0 * ((r + i) % kRippleCount);
        ripple.packedPos = (30 * r) * 1000 + 40 * r;
        ripple.discRadius = 56 + r;
        ripple.discColor = title->RippleColors[r % 3];
        for (int k = 0; k < 4; ++k) {
            ripple.satellites[k].packedPos = ripple.packedPos + (k * 50 - 100) * 1000 + k * 20;
            ripple.satellites[k].discRadius = 24 + 4 * k;
            ripple.satellites[k].showAge = 4;
        }
    }
    title->FadingIn = false;
    title->FadingOut = true;
    title->FadeAlpha = 60 + (i * 4) % 180;
}

// Play: a crowded field laid out afresh for the frame.
void BusyField(CGameScene* scene) {
    bench::LayOutCrowdedField(scene->objectMgr, scene->dropFrames, scene->dropSounds, &scene->shotImage);
    MissionLevel = 0;
    scene->timeLeft = 2000;
    scene->endCount = 0;
}

template <typename Setup>
void Steady(Driver& driver, CSceneMgr& mgr, const char* name, int frames, Setup setup, Intent intent = {}) {
    std::vector<double> times, cpu, presents;
    for (int i = 0; i < frames; ++i) {
        setup(i);
        double ms = 0, presentMs = 0, cpuMs = 0;
        if (!driver.Pass(mgr, intent, &ms, &presentMs, &cpuMs)) break;
        times.push_back(ms);
        cpu.push_back(cpuMs);
        presents.push_back(presentMs);
    }
    Report(name, times, cpu, presents);
}

void Run(Driver& driver, CSceneMgr& mgr, int passes, const Intent& intent = {}) {
    double ms = 0;
    for (int i = 0; i < passes; ++i) driver.Pass(mgr, intent, &ms);
}

// Passes until the current scene is `target` (at most `limit`); returns the time of the pass in
// which it was constructed, and the pass after it.
bool SwitchTo(Driver& driver, CSceneMgr& mgr, const std::string& target, const Intent& intent, int limit,
              double* constructMs, double* nextMs, double* constructCpuMs) {
    for (int i = 0; i < limit; ++i) {
        const std::string before = mgr.CurrentSceneName();
        double ms = 0, cpuMs = 0;
        if (!driver.Pass(mgr, intent, &ms, nullptr, &cpuMs)) return false;
        if (before != target && target == mgr.CurrentSceneName()) {
            *constructMs = ms;
            *constructCpuMs = cpuMs;
            driver.Pass(mgr, Intent{}, nextMs);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (!bench::StartHeadless(7)) return 1;
    Driver driver;
    std::printf("load average at the start: %.2f (wall times include waiting for a core; CPU times do not)\n",
                bench::LoadAverage());

    std::printf("steady frames, update + draw, %d frames each (headless)\n", frames);
    {
        CSceneMgr mgr;
        Run(driver, mgr, 30);
        auto* title = dynamic_cast<CMenuScene*>(mgr.CurrentScene());
        if (title == nullptr) return 1;
        Steady(driver, mgr, "title", frames, [&](int i) { BusyTitle(title, i); });

        platform::ReleaseAllImages();
        platform::ReleaseAllSounds();
        mgr.ChangeScene(eScene_Game);
        Run(driver, mgr, 130);  // past the countdown
        auto* game = dynamic_cast<CGameScene*>(mgr.CurrentScene());
        if (game == nullptr) return 1;
        Steady(driver, mgr, "play", frames, [&](int) { BusyField(game); });
        std::printf("              (movie status %d, %zu drops+shots, %zu fragments, %zu splashes at the end)\n",
                    platform::MovieStatus(game->MovieOne()), game->objectMgr.objects.size(), BombList.size(),
                    SplashList.size());

        ClearedMissions = 3;
        mgr.ChangeScene(eScene_Result);
        Run(driver, mgr, CResultScene::kCheerFrame + 10);
        Steady(driver, mgr, "result", frames, [](int) {});

        mgr.ChangeScene(eScene_Config);
        Run(driver, mgr, 2);
        Intent enter;
        enter.keysDown = {platform::key::kEnter};
        Run(driver, mgr, 1, enter);
        Run(driver, mgr, 1);
        Steady(driver, mgr, "sound room", frames, [](int) {});
    }
    platform::Shutdown();

    // Scene switches, each through the game's own path.
    if (!bench::StartHeadless(8)) return 1;
    Driver switcher;
    std::map<std::string, std::vector<double>> construct, after, constructCpu;
    std::vector<std::string> order;
    double cpu = 0;
    auto note = [&](const std::string& name, double c, double n) {
        if (!construct.count(name)) order.push_back(name);
        construct[name].push_back(c);
        after[name].push_back(n);
        constructCpu[name].push_back(cpu);
    };
    {
        const double c0 = bench::ThreadCpuMs();
        const auto t0 = bench::Clock::now();
        CSceneMgr mgr;
        const double built = bench::Ms(bench::Clock::now() - t0);
        const double builtCpu = bench::ThreadCpuMs() - c0;
        double first = 0, second = 0;
        switcher.Pass(mgr, Intent{}, &first, nullptr, &cpu);
        cpu += builtCpu;
        switcher.Pass(mgr, Intent{}, &second);
        note("start-up title", built + first, second);

        Intent clickStart;
        clickStart.mouseX = 240;
        clickStart.mouseY = 440;
        clickStart.left = true;
        Intent escape;
        escape.keysDown = {platform::key::kEscape};
        Intent keyS;
        keyS.keysDown = {platform::key::kS};
        Intent clickResult;
        clickResult.mouseX = 240;
        clickResult.mouseY = 560;
        clickResult.left = true;

        for (int round = 0; round < rounds; ++round) {
            double c = 0, n = 0;
            Run(switcher, mgr, 20);
            if (!SwitchTo(switcher, mgr, "CGameScene", clickStart, 400, &c, &n, &cpu)) break;
            note("title -> play", c, n);
            Run(switcher, mgr, 200);
            if (auto* game = dynamic_cast<CGameScene*>(mgr.CurrentScene())) game->timeLeft = 1;
            if (!SwitchTo(switcher, mgr, "CResultScene", Intent{}, 400, &c, &n, &cpu)) break;
            note("play -> result", c, n);
            Run(switcher, mgr, 30);
            if (!SwitchTo(switcher, mgr, "CMenuScene", round % 2 ? escape : clickResult, 400, &c, &n, &cpu)) break;
            note("result -> title", c, n);
            Run(switcher, mgr, 20);
            if (!SwitchTo(switcher, mgr, "CConfigScene", keyS, 400, &c, &n, &cpu)) break;
            note("title -> sound room", c, n);
            Run(switcher, mgr, 20);
            if (!SwitchTo(switcher, mgr, "CMenuScene", escape, 400, &c, &n, &cpu)) break;
            note("sound room -> title", c, n);
        }
    }
    std::printf("scene switches, update + draw of the pass that builds the scene (%d rounds)\n", rounds);
    double worstAll = 0;
    for (const std::string& name : order) {
        const bench::Stats c = bench::Summarise(construct[name]);
        const bench::Stats n = bench::Summarise(after[name]);
        const bench::Stats u = bench::Summarise(constructCpu[name]);
        worstAll = std::max(worstAll, c.worst);
        std::printf("  %-20s wall: median %7.2f  worst %7.2f ms (%5.1f%% of 16.7) | CPU: median %7.2f  worst %7.2f ms | next pass worst %.2f ms, n=%zu\n",
                    name.c_str(), c.median, c.worst, 100 * c.worst / bench::kFrameBudgetMs, u.median, u.worst, n.worst,
                    c.count);
    }
    std::printf("  worst switch frame: %.2f ms = %.2f x the 16.7 ms budget\n", worstAll, worstAll / bench::kFrameBudgetMs);
    platform::Shutdown();
    return 0;
}
