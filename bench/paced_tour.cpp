// A slow machine's view of the game: the real frame loop, paced at 60 frames a second and sleeping
// between frames like the real game (so background work only gets the idle time a display leaves),
// with the whole process pinned to one core. A scripted tour goes from start-up through every scene
// and every switch:
//   title (start clicked half a second in, before anything could be decoded ahead) -> play (shots,
//   two mission clears with their movie, every drop burst twice, time up) -> result -> title ->
//   sound room (two tracks played) -> title -> play again (a short game) -> result -> title.
// Each pass's update + draw is timed (wall and game-thread CPU); the worst per scene and per switch
// is reported, and every frame over the budget is listed with where it happened.
//
//   bench_paced_tour [--cpu N | --no-pin] [--unpaced] [--list-over MS]
//     --cpu N       the core to pin the process to (default 0)
//     --no-pin      run on every core
//     --unpaced     do not sleep between frames (shows what pacing changes)
//     --list-over   list every frame whose CPU or wall time is over MS (default 4)
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_util.h"
#include "main/frame_loop.h"
#include "object/object_mgr.h"
#include "scene/game_scene.h"
#include "scene/result_scene.h"
#include "scene/scene_mgr.h"
#include "platform/harness/start_options.h"

namespace {

constexpr double kCpuBudgetMs = 8.0;

struct Frame {
    std::string where;  // scene, or "A -> B" for the pass that built a new scene
    int visit = 0;      // how many times this scene had been entered (1 = first)
    int sceneFrame = 0;
    double wallMs = 0, cpuMs = 0;
};

class Tour {
  public:
    // Steers the scene and says what input the coming pass is to see; false when the tour is over.
    bool Steer(CSceneMgr& mgr, bench::Intent* intent) {
        const std::string name = mgr.CurrentSceneName();
        if (name != scene_) {
            scene_ = name;
            sceneFrame_ = 0;
            ++visits_[name];
        } else {
            ++sceneFrame_;
        }
        const int f = sceneFrame_;
        const int visit = visits_[name];
        bench::Intent held;
        held.mouseX = 240;
        held.mouseY = 440;
        if (name == "CMenuScene") {
            if (visit == 4 && f == 60) return false;  // back on the title after the second game: done
            // The start button: half a second after start-up, later on the other visits; the third
            // visit goes to the sound room instead.
            const int pressAt = visit == 1 ? 30 : 60;
            if (visit != 2 && f >= pressAt && f < pressAt + 4) held.left = true;
            if (visit == 2 && f >= 60) held.keysDown = {platform::key::kS};
        } else if (name == "CGameScene") {
            auto* game = dynamic_cast<CGameScene*>(mgr.CurrentScene());
            const bool longGame = visit == 1;
            if (f >= 130 && f % 40 < 2) {  // a shot every 40 frames, across the upper field
                held.mouseX = 40 + (f / 40 * 67) % 400;
                held.mouseY = 100 + (f / 40 * 53) % 180;
                held.left = true;
            } else {
                held.mouseX = 240;
                held.mouseY = 300;
            }
            if (game != nullptr) {
                if (longGame && (f == 300 || f == 700)) ForceClear(*game);
                if (longGame && (f == 450 || f == 850)) HitEveryDrop(*game);
                if (f == (longGame ? 1000 : 400)) game->timeLeft = 1;
            }
        } else if (name == "CResultScene") {
            if (f >= CResultScene::kCheerFrame + 60) {
                if (visit == 1) {
                    held.mouseX = 240;
                    held.mouseY = 560;
                    held.left = f < CResultScene::kCheerFrame + 64;
                } else {
                    held.keysDown = {platform::key::kEscape};
                }
            }
        } else if (name == "CConfigScene") {
            static const std::map<int, int> kKeys = {{30, platform::key::kDown},  {40, platform::key::kEnter},
                                                     {160, platform::key::kEnter}, {170, platform::key::kUp},
                                                     {180, platform::key::kEnter}, {300, platform::key::kEscape}};
            if (auto it = kKeys.find(f); it != kKeys.end()) held.keysDown = {it->second};
        }
        *intent = held;
        return true;
    }

    const std::string& Scene() const { return scene_; }
    int SceneFrame() const { return sceneFrame_; }
    int Visit(const std::string& name) { return visits_[name]; }

  private:
    static void ForceClear(CGameScene& game) {
        if (MissionLevel > 2) return;
        game.objectMgr.AddObject(1, game.dropFrames[0], game.dropSounds, 240, 320, 1.0, 0);
        game.objectMgr.objects.back()->value = MissionTargets[MissionLevel];
    }

    static void HitEveryDrop(CGameScene& game) {
        const auto drops = game.objectMgr.objects;
        for (const auto& drop : drops) {
            if (drop->color != 0 && drop->color != 1) continue;
            game.objectMgr.AddObject(0, &game.shotImage, game.dropSounds, drop->x, drop->y, 1.0, -1.0);
        }
    }

    std::string scene_;
    int sceneFrame_ = 0;
    std::map<std::string, int> visits_;
};

const char* Short(const std::string& scene) {
    if (scene == "CMenuScene") return "title";
    if (scene == "CGameScene") return "play";
    if (scene == "CResultScene") return "result";
    if (scene == "CConfigScene") return "sound room";
    return scene.c_str();
}

void PrintGroup(const std::string& name, const std::vector<const Frame*>& frames) {
    std::vector<double> wall, cpu;
    const Frame* worstCpu = frames.front();
    const Frame* worstWall = frames.front();
    for (const Frame* f : frames) {
        wall.push_back(f->wallMs);
        cpu.push_back(f->cpuMs);
        if (f->cpuMs > worstCpu->cpuMs) worstCpu = f;
        if (f->wallMs > worstWall->wallMs) worstWall = f;
    }
    const bench::Stats w = bench::Summarise(wall), c = bench::Summarise(cpu);
    const bool met = c.worst <= kCpuBudgetMs && w.worst <= bench::kFrameBudgetMs;
    std::printf("  %-22s n=%-5zu CPU: median %6.3f worst %7.3f ms (visit %d frame %d) | wall: median %6.3f worst %7.3f ms (visit %d frame %d) %s\n",
                name.c_str(), c.count, c.median, c.worst, worstCpu->visit, worstCpu->sceneFrame, w.median, w.worst,
                worstWall->visit, worstWall->sceneFrame, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    int cpu = 0;
    bool pin = true, paced = true;
    double listOver = 4.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cpu" && i + 1 < argc) {
            cpu = std::atoi(argv[++i]);
        } else if (arg == "--no-pin") {
            pin = false;
        } else if (arg == "--unpaced") {
            paced = false;
        } else if (arg == "--list-over" && i + 1 < argc) {
            listOver = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_paced_tour [--cpu N | --no-pin] [--unpaced] [--list-over MS]\n");
            return 2;
        }
    }
    // Before any thread starts: the picture, movie and sound workers inherit the one core.
    if (pin) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::fprintf(stderr, "bench_paced_tour: cannot pin to core %d: %s\n", cpu, std::strerror(errno));
            return 1;
        }
    }
    const double loadBefore = bench::LoadAverage();

    platform::StartOptions options;
    options.headless = true;
    options.paced = paced;
    options.seed = 7;
    options.seedGiven = true;
    options.dataDir = PELMARK_TEST_ASSETS;

    const double processCpu0 = static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
    const auto run0 = bench::Clock::now();
    if (!StartPlatform(options)) {
        std::fprintf(stderr, "bench_paced_tour: cannot start the platform: %s\n", platform::StartError().c_str());
        return 1;
    }
    ResetInput();
    Tour tour;
    std::vector<Frame> frames;
    {
        // Building the title is part of the first pass a player waits for.
        const double c0 = bench::ThreadCpuMs();
        const auto t0 = bench::Clock::now();
        CSceneMgr mgr;
        const double startWall = bench::Ms(bench::Clock::now() - t0);
        const double startCpu = bench::ThreadCpuMs() - c0;
        bench::Driver driver;
        for (long pass = 0;; ++pass) {
            const std::string before = mgr.CurrentSceneName();
            const int visitBefore = tour.Visit(before);
            bench::Intent intent;
            const bool goOn = tour.Steer(mgr, &intent);
            Frame f;
            if (!driver.Pass(mgr, intent, &f.wallMs, nullptr, &f.cpuMs)) break;
            const std::string after = mgr.CurrentSceneName();
            if (pass == 0) {
                f.where = "start-up -> title";
                f.wallMs += startWall;
                f.cpuMs += startCpu;
                f.visit = 1;
            } else if (after != before) {
                f.where = std::string(Short(before)) + " -> " + Short(after);
                f.visit = tour.Visit(after) + 1;  // counted when the tour first sees it, next pass
            } else {
                f.where = Short(after);
                f.visit = visitBefore;
                f.sceneFrame = tour.SceneFrame();
            }
            frames.push_back(f);
            if (!goOn) break;
        }
    }
    platform::Present();
    if (platform::Shutdown() != 0) return 1;
    const double runWall = bench::Ms(bench::Clock::now() - run0) / 1000.0;
    const double runCpu = (static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC - processCpu0) / 1000.0;

    std::printf("paced tour: %s, %s; %zu passes in %.1f s wall, %.1f s CPU (whole process); load average %.2f before, %.2f after\n",
                pin ? ("pinned to core " + std::to_string(cpu)).c_str() : "not pinned",
                paced ? "paced at 60 Hz" : "unpaced", frames.size(), runWall, runCpu, loadBefore, bench::LoadAverage());
    std::printf("update + draw per pass; budget %.1f ms of game-thread CPU and %.1f ms wall\n", kCpuBudgetMs,
                bench::kFrameBudgetMs);
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Frame*>> groups;
    for (const Frame& f : frames) {
        if (!groups.count(f.where)) order.push_back(f.where);
        groups[f.where].push_back(&f);
    }
    std::printf("scenes (every pass but the one that builds the scene)\n");
    for (const std::string& name : order) {
        if (name.find("->") == std::string::npos) PrintGroup(name, groups[name]);
    }
    std::printf("switches (the pass that builds the new scene; each switch made one or more times)\n");
    for (const std::string& name : order) {
        if (name.find("->") != std::string::npos) PrintGroup(name, groups[name]);
    }
    double worstCpu = 0, worstWall = 0;
    int over = 0;
    for (const Frame& f : frames) {
        worstCpu = std::max(worstCpu, f.cpuMs);
        worstWall = std::max(worstWall, f.wallMs);
        if (f.cpuMs > kCpuBudgetMs || f.wallMs > bench::kFrameBudgetMs) ++over;
    }
    std::printf("worst pass: %.2f ms CPU, %.2f ms wall; %d of %zu passes over budget; peak resident memory %.1f MiB\n",
                worstCpu, worstWall, over, frames.size(), bench::PeakResidentKiB() / 1024.0);
    std::printf("passes over %.1f ms (CPU or wall):\n", listOver);
    for (const Frame& f : frames) {
        if (f.cpuMs > listOver || f.wallMs > listOver) {
            std::printf("  %-22s visit %d frame %4d: CPU %7.3f ms, wall %7.3f ms\n", f.where.c_str(), f.visit,
                        f.sceneFrame, f.cpuMs, f.wallMs);
        }
    }
    return 0;
}
