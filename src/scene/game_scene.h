#pragma once
#include "object/object_mgr.h"
#include "scene/base_scene.h"

// One game: a 121-frame countdown, then the game proper on a clock of 3000 frames (plus 1200 for
// each mission cleared), then 58 frames of ending before the result scene.
// Movie 1 ("pic/movie1.gif") lives in backImage, the music in backMusic.
class CGameScene : public CBaseScene {
  public:
    explicit CGameScene(ISceneChanger* changer);
    // The object manager goes with the scene (it releases its own images and fonts and empties
    // the fragment and splash lists). The scene's other images and sounds stay loaded: the clear
    // and gameend cues run on into the result scene, and the title releases every image and
    // sound before the next game.
    ~CGameScene() override = default;

    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CGameScene"; }

    // The scene's fields are public so that tests can watch and steer a game.
    CObjectMgr objectMgr;
    int timeLeft{0};
    int dropFrames[2][25]{};
    int dropSounds[12]{};
    int shotImage{0};
    int clearMovie{0};
    int frameImage{0};
    int digitImages[10]{};
    int countImages[5]{};
    int missionImages[4]{};
    int cueSounds[4]{};
    int lastClearedCount{0};
    int sinceClear{0};
    int frameCount{0};
    int endCount{0};
    double launcherX{0};
    double shotCooldown{0};
    bool clearMovieOn{false};

    int MovieOne() const { return backImage; }
    int Music() const { return backMusic; }

  private:
    void PlayFrame();
    void SpawnDrop();
};

// "pic/back.png", drawn behind the countdown; loaded anew by every game.
extern int CountdownBack;
// Missions cleared in the last game that ran out its clock; read by the result scene.
extern int ClearedMissions;
