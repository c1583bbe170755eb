#pragma once
// A headless platform for in-process scene tests: passes run as the frame loop runs them, input
// comes from the test, and the trace is read back once the platform has shut down.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/input.h"
#include "platform/platform.h"
#include "scene/base_scene.h"
#include "scene/scene_changer.h"

namespace rooms {

struct TraceEvent {
    std::map<std::string, std::string> fields;  // values as written; strings unescaped
    const std::string& operator[](const std::string& key) const {
        static const std::string none;
        auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    int Int(const std::string& key) const { return std::stoi((*this)[key]); }
};

struct TraceLine {
    int frame = -1;
    std::string scene;
    std::vector<TraceEvent> events;
};

// Reads one JSON string starting at text[i] == '"'; i ends after the closing quote.
inline std::string ReadJsonString(const std::string& text, std::size_t& i) {
    std::string out;
    for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += text[i];
        }
    }
    ++i;
    return out;
}

// The trace's event objects are flat: strings and numbers only.
inline TraceLine ParseTraceLine(const std::string& text) {
    TraceLine line;
    const std::size_t frameAt = text.find("\"frame\":");
    if (frameAt != std::string::npos) line.frame = std::stoi(text.substr(frameAt + 8));
    std::size_t sceneAt = text.find("\"scene\":");
    if (sceneAt != std::string::npos) {
        sceneAt += 8;
        line.scene = ReadJsonString(text, sceneAt);
    }
    std::size_t i = text.find("\"events\":[");
    if (i == std::string::npos) return line;
    i += 10;
    while (i < text.size() && text[i] != ']') {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        TraceEvent event;
        ++i;
        while (i < text.size() && text[i] != '}') {
            if (text[i] != '"') {
                ++i;
                continue;
            }
            std::string key = ReadJsonString(text, i);
            ++i;  // ':'
            std::string value;
            if (text[i] == '"') {
                value = ReadJsonString(text, i);
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '}') value += text[i++];
            }
            event.fields[key] = value;
        }
        ++i;
        line.events.push_back(std::move(event));
    }
    return line;
}

inline std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        if (!text.empty()) lines.push_back(ParseTraceLine(text));
    }
    return lines;
}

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
        : tracePath_("/tmp/pelmark_" + name + "_" + std::to_string(::getpid()) + ".jsonl") {
        platform::StartOptions start;
        start.headless = true;
        start.seed = 1;
        start.seedGiven = true;
        start.dataDir = options.dataDir;
        start.traceFile = tracePath_;
        start.traceOps = {"play_sound", "stop_sound", "draw_image", "draw_text", "change_scene"};
        start.screenshots = options.screenshots;
        platform::SetStartOptions(start);
        started_ = platform::Start() == 0;
        if (started_) platform::SetDrawTargetBackBuffer();
        ResetInput();
    }
    ~Session() override {
        Finish();
        std::remove(tracePath_.c_str());
    }

    bool Started() const { return started_; }

    void ChangeScene(eScene next) override { requests.emplace_back(frame, next); }

    // The start of a pass, up to the scene's update: present, clear, sample the input.
    void BeginPass(const Input& input) {
        platform::Present();
        platform::PumpMessages();
        platform::ClearScreen();
        frame = platform::FrameIndex();
        bool down[256] = {};
        for (int k : input.keys) down[k] = true;
        for (int k = 0; k < 256; ++k) KeyFrames[k] = down[k] ? KeyFrames[k] + 1 : 0;
        MouseButtonFrames[0] = input.left ? MouseButtonFrames[0] + 1 : 0;
        MouseX = input.x;
        MouseY = input.y;
    }
    void EndPass(CBaseScene& scene) {
        scene.Update();
        scene.Draw();
        platform::trace::EndPass(scene.Name());
    }
    void Pass(CBaseScene& scene, const Input& input = Input{}) {
        BeginPass(input);
        EndPass(scene);
    }

    // Shuts the platform down (which writes out the trace) and reads the trace back.
    std::vector<TraceLine> Finish() {
        if (started_) {
            platform::Present();  // the last pass's picture is taken here when asked for
            platform::Shutdown();
            started_ = false;
            trace_ = ReadTrace(tracePath_);
        }
        return trace_;
    }

    int frame = -1;  // index of the current pass
    std::vector<std::pair<int, eScene>> requests;

  private:
    std::string tracePath_;
    bool started_ = false;
    std::vector<TraceLine> trace_;
};

}  // namespace rooms
