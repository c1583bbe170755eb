#pragma once
// The options of a headless run (pelmark-headless, and test drivers that add options of their own).
#include <string>
#include <string_view>

#include "platform/system.h"

struct HeadlessRun {
    platform::StartOptions options;
    long frames = 600;
};

// Headless, with the random source seeded 1 unless --seed says otherwise.
HeadlessRun DefaultHeadlessRun(long frames);

enum class OptionTaken { Yes, Unknown, Bad };

// Takes one "--name value" pair into `run`: --frames, --seed, --data, --input, --trace, --trace-ops,
// --screenshot F:PATH, --audio-out. On Bad, `error` says what is wrong with the value.
OptionTaken TakeHeadlessOption(std::string_view name, std::string_view value, HeadlessRun& run,
                               std::string* error);
