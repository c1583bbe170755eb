#pragma once
// In-process harness for the title: the real platform started headless on the game's assets, one
// CMenuScene, input set by hand between passes, and the platform's trace read back per pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/input.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "scene/menu_scene.h"
#include "scene/menu_state.h"
#include "scene/scene_changer.h"

namespace menu_test {

struct FakeChanger : ISceneChanger {
    std::vector<eScene> requests;
    void ChangeScene(eScene next) override { requests.push_back(next); }
};

// One traced event: its fields as raw JSON text (strings without their quotes).
struct TraceEvent {
    std::map<std::string, std::string> fields;
    std::string Get(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    std::string Op() const { return Get("op"); }
};
using PassEvents = std::vector<TraceEvent>;

// Reads the flat event objects of each trace line (values are strings or numbers, never nested).
inline std::vector<PassEvents> ParseTrace(const std::string& path) {
    std::vector<PassEvents> passes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        PassEvents events;
        std::size_t pos = line.find("\"events\":[");
        if (pos == std::string::npos) continue;
        pos += 10;
        while (pos < line.size() && line[pos] == '{') {
            TraceEvent event;
            ++pos;
            while (pos < line.size() && line[pos] != '}') {
                if (line[pos] == ',') ++pos;
                // "key":
                std::size_t keyEnd = line.find('"', pos + 1);
                std::string key = line.substr(pos + 1, keyEnd - pos - 1);
                pos = keyEnd + 2;
                std::string value;
                if (line[pos] == '"') {
                    ++pos;
                    while (line[pos] != '"') {
                        if (line[pos] == '\\') ++pos;
                        value += line[pos++];
                    }
                    ++pos;
                } else {
                    while (line[pos] != ',' && line[pos] != '}') value += line[pos++];
                }
                event.fields[key] = value;
            }
            ++pos;  // '}'
            if (pos < line.size() && line[pos] == ',') ++pos;
            events.push_back(event);
        }
        passes.push_back(events);
    }
    return passes;
}

inline std::vector<TraceEvent> OfOp(const PassEvents& events, const std::string& op) {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events) {
        if (e.Op() == op) out.push_back(e);
    }
    return out;
}

struct Pointer {
    int x;
    int y;
    int held;  // left button's held-frame count
};

class MenuSceneTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatform({}); }

    // `ops` empty keeps the default trace selection (everything but draw_image).
    void StartPlatform(std::vector<std::string> ops) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // Other build trees may run the same test at the same time: the process id keeps them apart.
        tracePath = ::testing::TempDir() + "menu_" + name + "_" + std::to_string(getpid()) + ".jsonl";
        platform::StartOptions options;
        options.headless = true;
        options.seed = 7;
        options.seedGiven = true;
        options.dataDir = PELMARK_TEST_ASSETS;
        options.traceFile = tracePath;
        options.traceOps = std::move(ops);
        // A test run earlier in this process may have left the platform started with its own
        // options; start afresh so that this test's trace is the one written.
        platform::Shutdown();
        platform::SetStartOptions(options);
        ASSERT_EQ(platform::Start(), 0) << platform::StartError();
        started = true;
        ResetInput();
    }

    void TearDown() override { Finish(); }

    void Construct() { scene.reset(new CMenuScene(&changer)); }

    // One loop pass as the frame loop runs it: input, update, draw, end of the trace line.
    void Step(Pointer p, int sHeld = 0) {
        MouseX = p.x;
        MouseY = p.y;
        MouseButtonFrames[0] = p.held;
        KeyFrames[platform::key::kS] = sHeld;
        scene->Update();
        scene->Draw();
        platform::trace::EndPass(scene->Name());
    }

    // Destroys the scene, shuts the platform down and returns the trace, one entry per pass.
    std::vector<PassEvents> Finish() {
        scene.reset();
        if (!started) return {};
        started = false;
        platform::Shutdown();
        auto passes = ParseTrace(tracePath);
        std::remove(tracePath.c_str());
        return passes;
    }

    FakeChanger changer;
    std::unique_ptr<CMenuScene> scene;
    std::string tracePath;
    bool started = false;
};

// Sounds played in a pass, by file name ("sound/water.ogg").
inline int PlaysOf(const PassEvents& events, const std::string& file) {
    int n = 0;
    for (const TraceEvent& e : OfOp(events, "play_sound")) n += e.Get("file") == file;
    return n;
}

}  // namespace menu_test
