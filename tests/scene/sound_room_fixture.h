#pragma once
// The sound room run pass by pass on the shared session (result_scene_harness.h), and the data
// folders it is tried with.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "result_scene_harness.h"
#include "scene/config_scene.h"

namespace sound_room {

using rooms::Input;
using rooms::Session;

class Room : public CConfigScene {
  public:
    using CConfigScene::CConfigScene;
    int Selected() const { return selected; }
    bool Playing() const { return playing; }
    int Track(int i) const { return tracks[i]; }
    int TitleFont() const { return titleFont; }
    int ListFont() const { return listFont; }
};

// A data folder whose five tracks are short sounds of the game (a track then ends within a few
// seconds), or with no sounds at all. Each is a folder of its own, made new (a folder named after the
// process, left by an earlier run whose process had the same number, kept links to a tree since
// gone), and removed when the tests end.
std::string ShortTrackData() {
    struct Made {
        std::vector<std::string> dirs;
        ~Made() {
            for (const std::string& d : dirs) std::filesystem::remove_all(d);
        }
    };
    static Made made;
    char name[] = "/tmp/pelmark_room_short_XXXXXX";
    if (::mkdtemp(name) == nullptr) return "/nonexistent/pelmark";
    const std::string dir = name;
    made.dirs.push_back(dir);
    ::mkdir((dir + "/sound").c_str(), 0755);
    const std::string assets = PELMARK_TEST_ASSETS;
    ::symlink((assets + "/pic").c_str(), (dir + "/pic").c_str());
    for (const char* track : TrackFiles) {
        ::symlink((assets + "/sound/dan.ogg").c_str(), (dir + "/" + track).c_str());
    }
    return dir;
}
std::string NoSoundData() {
    return "/nonexistent/pelmark";
}

struct RoomRun {
    explicit RoomRun(const std::string& name, const std::string& data = ShortTrackData())
        : session(name, Session::Options{data, {}}) {
        session.BeginPass(Input{});
        first = session.frame;
        room.reset(new Room(&session));
        session.EndPass(*room);
    }
    // One pass with these keys down; Release() passes with none.
    RoomRun& Keys(std::vector<int> keys) {
        session.Pass(*room, Input{std::move(keys)});
        return *this;
    }
    RoomRun& Release() { return Keys({}); }
    RoomRun& Tap(int key) { return Keys({key}).Release(); }
    std::vector<rooms::TraceLine> Finish() {
        room.reset();
        return session.Finish();
    }

    Session session;
    std::unique_ptr<Room> room;
    int first = -1;
};

}  // namespace sound_room
