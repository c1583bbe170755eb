// Starts the platform headless (the shared pass driver, main/pass_driver.h) for the play-field tests
// when it can, so drawing runs through the real layer and the images drawn are traced; when it cannot
// start, every handle stays -1 and drawing does nothing, which the rules survive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "field_fixture.h"
#include "main/pass_driver.h"
#include "platform/system.h"
#include "platform/harness/start_options.h"

std::string FieldTracePath;
bool FieldPlatformStarted = false;

namespace {
class HeadlessPlatform : public ::testing::Environment {
public:
    void SetUp() override {
        platform::StartOptions options;
        options.seed = 1;
        options.seedGiven = true;
        FieldTracePath = "/tmp/pelmark_object_test_" + std::to_string(getpid()) + ".jsonl";
        options.traceFile = FieldTracePath;
        options.traceOps = {"draw_image", "draw_text"};
        driver_ = std::make_unique<PassDriver>(options);
        FieldPlatformStarted = driver_->Started();
        if (!FieldPlatformStarted) {
            std::fprintf(stderr, "platform not started: %s\n", platform::StartError().c_str());
        }
    }
    void TearDown() override {
        driver_.reset();
        std::remove(FieldTracePath.c_str());
    }

private:
    std::unique_ptr<PassDriver> driver_;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);
}  // namespace
