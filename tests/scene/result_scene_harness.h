#pragma once
// In-process scene tests on the shared pass driver (main/pass_driver.h): passes run as the frame
// loop runs them, input comes from the test, and the trace is read back once the platform has shut
// down.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/input.h"
#include "main/pass_driver.h"
#include "platform/platform.h"
#include "platform/harness/trace_reader.h"
#include "scene/base_scene.h"
#include "scene/result_scene.h"
#include "scene/scene_changer.h"
#include "platform/harness/start_options.h"

namespace rooms {

using platform::trace::ReadTrace;
using platform::trace::TraceEvent;
using platform::trace::TraceLine;

// Events of one op in one pass.
inline std::vector<TraceEvent> EventsOf(const std::vector<TraceLine>& trace, int frame,
                                        const std::string& op) {
    std::vector<TraceEvent> out;
    for (const TraceLine& line : trace) {
        if (line.frame != frame) continue;
        for (const TraceEvent& e : line.events) {
            if (e["op"] == op) out.push_back(e);
        }
    }
    return out;
}

// Passes in which `op` touched `file` (or drew `file`).
inline std::vector<int> FramesWith(const std::vector<TraceLine>& trace, const std::string& op,
                                   const std::string& file) {
    std::vector<int> frames;
    for (const TraceLine& line : trace) {
        for (const TraceEvent& e : line.events) {
            if (e["op"] == op && e["file"] == file) {
                frames.push_back(line.frame);
                break;
            }
        }
    }
    return frames;
}

struct Input {
    std::vector<int> keys;  // keys down in this pass
    bool left = false;
    int x = 0;
    int y = 0;
};

// Where the test run leaves pictures for review: <build>/screenshots/.
inline std::string ScreenshotDir() {
    std::string bin = PELMARK_HEADLESS_BIN;  // <build>/src/pelmark-headless
    for (int up = 0; up < 2; ++up) bin = bin.substr(0, bin.find_last_of('/'));
    const std::string dir = bin + "/screenshots";
    std::string command = "mkdir -p '" + dir + "'";
    if (std::system(command.c_str()) != 0) return "/tmp";
    return dir;
}

struct SessionOptions {
    std::string dataDir = PELMARK_TEST_ASSETS;
    std::vector<std::pair<int, std::string>> screenshots;
};

class Session : public ISceneChanger {
  public:
    using Options = SessionOptions;

    explicit Session(const std::string& name, Options options = Options{})
        : tracePath_("/tmp/pelmark_" + name + "_" + std::to_string(::getpid()) + ".jsonl"),
          driver_(StartOptions(tracePath_, options)) {}
    ~Session() override {
        Finish();
        std::remove(tracePath_.c_str());
    }

    bool Started() const { return driver_.Started(); }

    void ChangeScene(eScene next) override { requests.emplace_back(frame, next); }

    // The start of a pass, up to the scene's update: present, clear, the input into the counters.
    void BeginPass(const Input& input) {
        driver_.Begin(PassInput{input.x, input.y, input.left, input.keys});
        frame = platform::FrameIndex();
    }
    void EndPass(CBaseScene& scene) { ::EndPass(scene); }
    void Pass(CBaseScene& scene, const Input& input = Input{}) {
        BeginPass(input);
        EndPass(scene);
    }

    // Shuts the platform down (which writes out the trace) and reads the trace back.
    std::vector<TraceLine> Finish() { return driver_.Finish(); }

    int frame = -1;  // index of the current pass
    std::vector<std::pair<int, eScene>> requests;

  private:
    static platform::StartOptions StartOptions(const std::string& tracePath, const Options& options) {
        platform::StartOptions start;
        start.seed = 1;
        start.seedGiven = true;
        start.dataDir = options.dataDir;
        start.traceFile = tracePath;
        start.traceOps = {"play_sound", "stop_sound", "draw_image", "draw_text", "change_scene"};
        start.screenshots = options.screenshots;
        return start;
    }

    std::string tracePath_;
    PassDriver driver_;
};

// Runs a result scene for `frames` updates from its construction. Scene frame n (1-based) is
// trace frame first + n - 1.
struct ResultRun {
    std::unique_ptr<CResultScene> scene;
    int first = -1;
};

inline ResultRun StartResult(Session& session, const Input& input = Input{}) {
    ResultRun run;
    session.BeginPass(input);
    run.first = session.frame;
    run.scene.reset(new CResultScene(&session));
    session.EndPass(*run.scene);
    return run;
}

}  // namespace rooms
