// The object manager's cost per frame on a heavy but plausible field: 40 drops, 4 shots,
// 200 fragments and 40 splashes. Each measured frame starts from a freshly laid-out field (laying it
// out is not timed), then times one Update and one Draw.
//
//   bench_object_mgr [frames=2000] [nodraw]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "crowded_field.h"
#include "base/input.h"
#include "object/enemy.h"
#include "object/object_mgr.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/harness/start_options.h"

namespace {

using Clock = std::chrono::steady_clock;
// One frame at 60 Hz in microseconds, about 16,667; the percentage columns divide by it, so 500 us
// shows as 3.000.
constexpr double kFrameBudgetUs = 1e6 / 60.0;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// CPU time of this thread, so that other programs sharing the machine do not inflate the figures.
double ThreadCpuUs() {
    timespec ts{};
    // This clock counts only the calling thread, so work done on other threads and time spent
    // waiting show up in the wall figures but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both become microseconds: 2 s and 500,000 ns give 2,000,500.
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Assets {
    // First index is the colour (0 red, 1 blue), second the tile of that colour's 5 by 5 sheet.
    int dropFrames[2][25];
    int dropSounds[12];
    int shotImage;
};

void LoadAssets(Assets& a) {
    // 25 tiles in 5 columns and 5 rows fill one row of dropFrames exactly; a larger count would
    // need a wider array.
    platform::LoadTiles("pic/drop_red.png", 25, 5, 5, 160, 160, a.dropFrames[0]);
    platform::LoadTiles("pic/drop_blue.png", 25, 5, 5, 160, 160, a.dropFrames[1]);
    const char* names[12] = {"sound/combo_01.ogg", "sound/combo_02.ogg", "sound/combo_03.ogg", "sound/combo_04.ogg",
                             "sound/combo_05.ogg", "sound/combo_06.ogg", "sound/combo_07.ogg", "sound/combo_08.ogg",
                             "sound/combo_09.ogg", "sound/combo_10.ogg", "sound/babble.ogg",   "sound/spread.ogg"};
    platform::SetSoundLoadMode(platform::SoundLoadMode::Memory);
    // The handle order follows names: 0 to 9 are the combo sounds, 10 is babble and 11 is spread.
    for (int i = 0; i < 12; ++i) a.dropSounds[i] = platform::LoadSound(names[i], 3);
    a.shotImage = platform::LoadImage("pic/player.png");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const bool draw = !(argc > 2 && std::string(argv[2]) == "nodraw");
    platform::StartOptions options;
    options.headless = true;
    options.seed = 5;
    // The fixed seed gives each run the same random sequence, so figures from two runs can be
    // compared.
    options.seedGiven = true;
    options.dataDir = PELMARK_TEST_ASSETS;
    platform::SetStartOptions(options);
    const bool started = platform::Start() == 0;
    if (started) {
        platform::SetDrawTargetBackBuffer();
    } else {
        std::printf("platform not started (%s): drawing with -1 handles does nothing\n",
                    platform::StartError().c_str());
    }

    Assets assets{};
    LoadAssets(assets);
    double updateUs = 0, drawUs = 0, updateCpuUs = 0, drawCpuUs = 0;
    long objectsLeft = 0, fragmentsLeft = 0;
    {
        // The inner block destroys the manager before platform::Shutdown() is reached below.
        CObjectMgr mgr;
        std::printf("platform %s; images %s\n", started ? "started headless" : "not started",
                    mgr.fragmentImages[0] > 0 && assets.dropFrames[0][0] > 0 ? "loaded" : "missing (-1)");
        for (int f = 0; f < frames; ++f) {
            // Update changes the field, so without a new layout later frames would measure
            // whatever the earlier ones had left.
            bench::LayOutCrowdedField(mgr, assets.dropFrames, assets.dropSounds, &assets.shotImage);
            // MissionLevel is a global that outlives the layout; resetting it starts each update
            // from the same level.
            MissionLevel = 0;
            if (started) platform::ClearScreen();
            // The CPU reading is taken outside the wall interval, so its own cost stays out of the
            // update's wall time. The reading at c1 does fall between t1 and t2, and so counts
            // towards the draw's wall time.
            const double c0 = ThreadCpuUs();
            const auto t0 = Clock::now();
            mgr.Update();
            const auto t1 = Clock::now();
            const double c1 = ThreadCpuUs();
            if (draw) mgr.Draw();
            const auto t2 = Clock::now();
            const double c2 = ThreadCpuUs();
            updateUs += Us(t1 - t0);
            drawUs += Us(t2 - t1);
            updateCpuUs += c1 - c0;
            drawCpuUs += c2 - c1;
            objectsLeft += static_cast<long>(mgr.objects.size());
            // The fragments are counted from the global BombList, not from the manager's own
            // object list.
            fragmentsLeft += static_cast<long>(BombList.size());
            // Presents on frames 59, 119 and so on, after the last clock reading, so its cost is
            // in neither figure.
            if (started && f % 60 == 59) platform::Present();
        }
    }
    // From here on the four sums are averages per frame.
    updateUs /= frames;
    drawUs /= frames;
    updateCpuUs /= frames;
    drawCpuUs /= frames;
    std::printf("field: 40 drops, 4 shots, 200 fragments, 40 splashes; %d frames\n", frames);
    std::printf("after one update on average: %.1f drops+shots, %.1f fragments\n",
                static_cast<double>(objectsLeft) / frames, static_cast<double>(fragmentsLeft) / frames);
    std::printf("                 wall us/frame  %% of 16.7 ms | thread CPU us/frame  %% of 16.7 ms\n");
    std::printf("update          %13.2f  %11.3f | %19.2f  %11.3f\n", updateUs, 100 * updateUs / kFrameBudgetUs,
                updateCpuUs, 100 * updateCpuUs / kFrameBudgetUs);
    // With nodraw the draw sums hold only the cost of reading the clocks, so neither the draw row
    // nor the total is printed.
    if (draw) {
        std::printf("draw            %13.2f  %11.3f | %19.2f  %11.3f\n", drawUs, 100 * drawUs / kFrameBudgetUs,
                    drawCpuUs, 100 * drawCpuUs / kFrameBudgetUs);
        std::printf("update + draw   %13.2f  %11.3f | %19.2f  %11.3f\n", updateUs + drawUs,
                    100 * (updateUs + drawUs) / kFrameBudgetUs, updateCpuUs + drawCpuUs,
                    100 * (updateCpuUs + drawCpuUs) / kFrameBudgetUs);
    }
    if (started) platform::Shutdown();
    return 0;
}
