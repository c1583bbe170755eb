// Frame times of a whole headless game (title -> play -> result), measured in-process: the wall
// time of each pass's scene update plus draw, the pass in which the play scene is constructed, and
// the resident memory over many games in a row (each started as the title starts one: every image
// and sound released first).
//
//   bench_game_frames [games-for-memory=20]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/input.h"
#include "main/frame_loop.h"
#include "object/object_mgr.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "scene/game_scene.h"
#include "scene/scene_mgr.h"
#include "platform/harness/start_options.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures in two parts on one started platform. The first plays a scripted game through
// BeginPass, SampleInput and EndPass, storing one Frame per pass, and compares the scene name
// before and after EndPass to find the pass that built the play scene. The second leaves out the
// scene manager: it builds, runs and deletes CGameScene directly and reads resident memory after
// each one. The first part's scene manager is gone before the second begins, and Shutdown comes
// last.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the second number of statm, which counts pages, and scales it by the page size: 2500 pages
// of 4096 bytes give 10000 KiB. Returns 0 if the file cannot be opened or parsed.
long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Drops every request to change scene, so a play scene in the memory loop runs its full 400
// updates whatever it asks for.
struct RecordingChanger : ISceneChanger {
    void ChangeScene(eScene) override {}
};

}  // namespace

int main(int argc, char** argv) {
    const int memoryGames = argc > 1 ? std::atoi(argv[1]) : 20;
    platform::StartOptions options;
    options.headless = true;
    options.seed = 11;
    options.seedGiven = true;
    options.dataDir = PELMARK_TEST_ASSETS;
    options.inputScript = std::string(PELMARK_TEST_ASSETS) + "/../tests/game/whole_game.input";
    if (!StartPlatform(options)) {
        std::fprintf(stderr, "cannot start: %s\n", platform::StartError().c_str());
        return 1;
    }

    struct Frame {
        long pass;
        double ms;
        std::string scene;
    };
    std::vector<Frame> frames;
    // Stays -1 if no pass enters the play scene; no stored frame has that number, so the filter
    // further down then excludes nothing.
    long constructionPass = -1;
    double constructionMs = 0;
    double presentMax = 0;
    {
        const auto t0 = Clock::now();
        CSceneMgr sceneMgr;
        const double titleConstructionMs = Ms(Clock::now() - t0);
        bool resultReached = false;
        long resultPass = -1;
        // The upper limit ends the run even if the script never reaches the result screen.
        for (long pass = 0; pass < 8000; ++pass) {
            const auto p0 = Clock::now();
            if (!BeginPass()) break;
            presentMax = std::max(presentMax, Ms(Clock::now() - p0));
            // Must come between BeginPass and EndPass, so that the scene updates with this pass's
            // input. It falls outside both timed spans.
            SampleInput();
            // Until the title can start a game by itself, ask for one directly.
            if (pass == 300 && std::string(sceneMgr.CurrentSceneName()) == "CMenuScene") {
                sceneMgr.ChangeScene(eScene_Game);
            }
            // Copied into a string, because EndPass may replace the scene, and so that names are
            // compared by content.
            const std::string before = sceneMgr.CurrentSceneName();
            const auto start = Clock::now();
            EndPass(sceneMgr);
            const double ms = Ms(Clock::now() - start);
            const std::string now = sceneMgr.CurrentSceneName();
            frames.push_back({pass, ms, now});
            // The switch happens inside EndPass, so this pass's time holds the construction as
            // well as the update and draw.
            if (before != "CGameScene" && now == "CGameScene") {
                constructionPass = pass;
                constructionMs = ms;
            }
            if (now == "CResultScene" && !resultReached) {
                resultReached = true;
                resultPass = pass;
            }
            // Lets the result scene run on a little. If it first appears in pass 4000, the loop
            // ends after storing pass 4031.
            if (resultReached && pass > resultPass + 30) break;
        }
        std::printf("title construction (before the first frame): %.2f ms\n", titleConstructionMs);
        if (!resultReached) std::printf("warning: the result screen was not reached\n");
    }

    std::vector<double> all, game;
    const Frame* longest = nullptr;
    const Frame* longestGame = nullptr;
    for (const Frame& f : frames) {
        all.push_back(f.ms);
        // Pointers into `frames` stay valid because nothing is added to it after the loop above.
        // On a tie the earlier pass is kept.
        if (!longest || f.ms > longest->ms) longest = &f;
        // The building pass already carries the name CGameScene, so it is excluded by number;
        // otherwise its cost would count as an ordinary play frame.
        if (f.scene == "CGameScene" && f.pass != constructionPass) {
            game.push_back(f.ms);
            if (!longestGame || f.ms > longestGame->ms) longestGame = &f;
        }
    }
    // Takes the vector by value, so sorting leaves the caller's order alone. The index rounds
    // down: for 1000 values and p = 0.99 it is 989. An empty list gives 0.
    auto pct = [](std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(p * (v.size() - 1))];
    };
    std::printf("passes: %zu (play-scene passes: %zu)\n", frames.size(), game.size() + 1);
    if (longest) std::printf("longest frame (update + draw): %.2f ms at pass %ld (%s)\n", longest->ms, longest->pass, longest->scene.c_str());
    std::printf("play scene constructed in pass %ld: that frame took %.2f ms\n", constructionPass, constructionMs);
    if (longestGame) std::printf("longest play-scene frame otherwise: %.2f ms at pass %ld\n", longestGame->ms, longestGame->pass);
    std::printf("play-scene frames: median %.3f ms, p99 %.3f ms\n", pct(game, 0.5), pct(game, 0.99));
    std::printf("all frames: median %.3f ms, p99 %.3f ms; longest present %.2f ms\n", pct(all, 0.5), pct(all, 0.99), presentMax);

    // Many short games in a row: memory must not grow from game to game.
    RecordingChanger changer;
    std::vector<long> rss;
    for (int i = 0; i < memoryGames; ++i) {
        // Runs while no scene is alive: the previous one was deleted at the end of the last round.
        platform::ReleaseAllImages();
        platform::ReleaseAllSounds();
        auto* scene = new CGameScene(&changer);
        for (int u = 0; u < 400; ++u) {
            if (u == 300) {  // a burst, so fragments and splashes exist when the scene goes
                // Walks a copy, because AddObject works on the same manager and could grow the
                // list during the loop. Each new shot starts exactly at an existing object's
                // position.
                const auto drops = scene->objectMgr.objects;
                for (const auto& d : drops) scene->objectMgr.AddObject(0, &scene->shotImage, scene->dropSounds, d->x, d->y, 1.0, -1.0);
            }
            platform::Present();
            platform::ClearScreen();
            scene->Update();
            scene->Draw();
        }
        delete scene;
        // Read after the delete, so it shows what the process still holds once the scene is gone.
        rss.push_back(ResidentKiB());
    }
    if (!rss.empty()) {
        std::printf("resident memory after game 1: %ld KiB", rss.front());
        if (rss.size() > 2) std::printf(", game 2: %ld KiB", rss[1]);
        // Growth is counted from the second game, leaving out what the first one sets up once.
        // Readings of 50000, 52000 and 52100 give 100 KiB; a single game gives 0.
        std::printf(", game %zu: %ld KiB (growth from game 2 on: %ld KiB)\n", rss.size(), rss.back(),
                    rss.size() > 1 ? rss.back() - rss[1] : 0);
    }
    platform::Shutdown();
    return 0;
}
