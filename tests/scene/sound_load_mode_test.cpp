// Which sounds each scene decodes into memory and which it streams from their files. A streamed
// sound reads its file again at every play, so once the files are gone only the decoded ones play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"
#include "result_scene_harness.h"
#include "scene/config_scene.h"
#include "scene/game_scene.h"
#include "scene/menu_scene.h"
#include "scene/menu_state.h"
#include "scene/result_scene.h"

namespace {

struct ResultSounds : CResultScene {
    using CResultScene::CResultScene;
    std::vector<int> Sounds() const { return {backMusic, effectSounds[0], effectSounds[1], effectSounds[2]}; }
};

struct RoomSounds : CConfigScene {
    using CConfigScene::CConfigScene;
    std::vector<int> Sounds() const { return {tracks, tracks + kTrackCount}; }
};

// A data folder whose sound/ can be taken away and put back.
class DataFolder {
  public:
    DataFolder() : dir_("/tmp/pelmark_load_mode_" + std::to_string(::getpid())) {
        ::mkdir(dir_.c_str(), 0755);
        ::symlink((std::string(PELMARK_TEST_ASSETS) + "/pic").c_str(), (dir_ + "/pic").c_str());
        PutSoundsBack();
    }
    ~DataFolder() {
        ::unlink((dir_ + "/sound").c_str());
        ::unlink((dir_ + "/pic").c_str());
        ::rmdir(dir_.c_str());
    }
    void TakeSoundsAway() { ::unlink((dir_ + "/sound").c_str()); }
    void PutSoundsBack() {
        ::symlink((std::string(PELMARK_TEST_ASSETS) + "/sound").c_str(), (dir_ + "/sound").c_str());
    }
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
};

constexpr bool kMemory = true;
constexpr bool kStreamed = false;

struct LoadCase {
    const char* name;
    // Builds the scenes a visit needs (earlier ones may leave the load mode behind) and returns
    // the sounds under test, in order.
    std::function<std::vector<int>(rooms::Session&, std::vector<std::unique_ptr<CBaseScene>>&)> build;
    std::vector<bool> decoded;
};

std::vector<int> Title(rooms::Session& s, std::vector<std::unique_ptr<CBaseScene>>& keep) {
    keep.emplace_back(new CMenuScene(&s));
    return {TitleHandles.music, TitleHandles.water, TitleHandles.spread};
}

const std::vector<bool> kGame = [] {
    std::vector<bool> modes(12, kMemory);         // combo_01..10, babble, spread
    modes.insert(modes.end(), 1 + 4, kStreamed);  // music, then the four cues
    return modes;
}();

const LoadCase kCases[] = {
    {"title", Title, {kStreamed, kMemory, kMemory}},
    {"sound room after the title",
     [](rooms::Session& s, auto& keep) {
         Title(s, keep);
         auto* room = new RoomSounds(&s);
         keep.emplace_back(room);
         return room->Sounds();
     },
     std::vector<bool>(5, kMemory)},
    {"play scene",
     [](rooms::Session& s, auto& keep) {
         auto* game = new CGameScene(&s);
         keep.emplace_back(game);
         std::vector<int> sounds(game->dropSounds, game->dropSounds + 12);
         sounds.push_back(game->Music());
         sounds.insert(sounds.end(), game->cueSounds, game->cueSounds + 4);
         return sounds;
     },
     kGame},
    {"result scene",
     [](rooms::Session& s, auto& keep) {
         auto* result = new ResultSounds(&s);
         keep.emplace_back(result);
         return result->Sounds();
     },
     std::vector<bool>(4, kStreamed)},
};

TEST(SoundLoadMode, EachSceneDecodesOrStreamsItsSounds) {
    using platform::SoundLoadMode;
    // Whatever mode an earlier scene left in force, a scene's own choices decide.
    for (const SoundLoadMode before : {SoundLoadMode::Memory, SoundLoadMode::Stream}) {
        for (const LoadCase& c : kCases) {
            SCOPED_TRACE(std::string(c.name) +
                         (before == SoundLoadMode::Memory ? ", after decoded" : ", after streamed"));
            DataFolder data;
            rooms::Session session("load_mode", {data.Dir(), {}});
            ASSERT_TRUE(session.Started());
            platform::SetSoundLoadMode(before);
            std::vector<std::unique_ptr<CBaseScene>> scenes;
            const std::vector<int> sounds = c.build(session, scenes);
            ASSERT_EQ(sounds.size(), c.decoded.size());
            for (int sound : sounds) ASSERT_GT(sound, 0) << "needs the game's sounds";

            data.TakeSoundsAway();
            for (std::size_t i = 0; i < sounds.size(); ++i) {
                const int played = platform::PlaySound(sounds[i], platform::PlayType::Once, true);
                EXPECT_EQ(played == 0, c.decoded[i]) << "sound " << i;
                platform::StopSound(sounds[i]);
            }
            data.PutSoundsBack();
            scenes.clear();
            session.Finish();
        }
    }
}

}  // namespace
