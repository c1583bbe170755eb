// Starts the platform headless for the play-field tests when it can, so drawing runs through the real
// layer; when it cannot start, every handle stays -1 and drawing does nothing, which the rules survive.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/system.h"

namespace {
class HeadlessPlatform : public ::testing::Environment {
public:
    void SetUp() override {
        platform::StartOptions options;
        options.headless = true;
        options.seed = 1;
        options.seedGiven = true;
        platform::SetStartOptions(options);
        started_ = platform::Start() == 0;
        if (!started_) std::fprintf(stderr, "platform not started: %s\n", platform::StartError().c_str());
    }
    void TearDown() override {
        if (started_) platform::Shutdown();
    }

private:
    bool started_ = false;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);
}  // namespace
