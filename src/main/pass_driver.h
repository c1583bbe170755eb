#pragma once
// The frame loop driven pass by pass, for tests and benchmarks: the real platform started headless,
// the real loop's steps (main/frame_loop.h), and input given by the driver in place of the devices,
// counted into the counters by the game's own rule.
#include <string>
#include <vector>

#include "main/frame_loop.h"
#include "platform/harness/start_options.h"
#include "platform/harness/trace_reader.h"
#include "platform/system.h"

// What the scenes are to see in a pass.
struct PassInput {
    int x = 0, y = 0;       // the pointer, game pixels
    bool left = false;      // left button down
    std::vector<int> keys;  // platform::key codes down
};

// Counts `input` into the counters (base/input.h) by the game's rule, in place of the samplers.
void CountInput(const PassInput& input);

class PassDriver {
  public:
    // Starts the platform with `options`, headless, every input counter at 0. Started() tells
    // whether it could (StartError() names the cause when not).
    explicit PassDriver(platform::StartOptions options);
    // Finish, when not done yet.
    ~PassDriver();
    PassDriver(const PassDriver&) = delete;
    PassDriver& operator=(const PassDriver&) = delete;

    bool Started() const { return started_; }

    // The first step of a pass: the last frame shown, the messages pumped, the back buffer cleared,
    // and `input` counted into the counters. False when the loop is over.
    bool Begin(const PassInput& input);
    // A whole pass: Begin, then the scene's (or scene manager's) update and draw and the end of the
    // trace line. False when the loop is over.
    template <class Scene>
    bool Pass(Scene& scene, const PassInput& input = {}) {
        if (!Begin(input)) return false;
        EndPass(scene);
        return true;
    }

    // Shows the last pass's frame (a screenshot asked of that pass is taken then), shuts the
    // platform down and reads back the trace, when the options asked for one.
    std::vector<platform::trace::TraceLine> Finish();

  private:
    std::string traceFile_;
    bool started_ = false;
    std::vector<platform::trace::TraceLine> trace_;
};
