/*
 * Runs a thread that pulls frames from the mixer at the pace of a steady clock and discards them.
 * Each pass works out the frames due from the time since the start, so a late wake-up is made good
 * on the next pass. The destructor raises the stop flag and waits for the thread.
 */
#include "platform/audio/silent_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::audio {

SilentSink::SilentSink(Mixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}

SilentSink::~SilentSink() {
    stop_ = true;
    thread_.join();
}

void SilentSink::Run() {
    using Clock = std::chrono::steady_clock;
    constexpr int kMaxChunk = 4096;
    std::vector<std::int16_t> scratch(kMaxChunk * 2);
    const Clock::time_point start = Clock::now();
    std::int64_t mixed = 0;
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // At a rate of 44100, 10 ms after the start gives 10000 * 44100 / 1000000 = 441 frames.
        const std::int64_t due = elapsed * kOutputRate / 1000000;
        // After a long stall (a suspended process) catch up by at most a second.
        if (due - mixed > kOutputRate) mixed = due - kOutputRate;
        while (mixed < due && !stop_) {
            const int n = static_cast<int>(std::min<std::int64_t>(due - mixed, kMaxChunk));
            mixer_.Mix(scratch.data(), n);
            mixed += n;
        }
    }
}

}  // namespace platform::audio
