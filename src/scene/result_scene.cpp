/*
 * Times the result screen by a frame count: the constructor starts the music and drum roll, Update
 * sounds the later effects at fixed counts, and Draw adds the result once the reveal count has
 * passed. The outcome is read from ClearedMissions, which is never written here. Update and Draw
 * share one hit test, so the button's look matches what a press does.
 */
#include "scene/result_scene.h"

#include <algorithm>

#include "base/input.h"
#include "platform/graphics.h"
#include "platform/sound.h"
#include "scene/game_scene.h"

CResultScene::CResultScene(ISceneChanger* changer) : CBaseScene(changer) {
    backImage = platform::LoadImage("pic/back.png");
    headlineImages[0] = platform::LoadImage("pic/result_title.png");
    headlineImages[1] = platform::LoadImage("pic/result_failed.png");
    headlineImages[2] = platform::LoadImage("pic/result_success.png");
    missionBadges[0] = platform::LoadImage("pic/result_30.png");
    missionBadges[1] = platform::LoadImage("pic/result_70.png");
    missionBadges[2] = platform::LoadImage("pic/result_100.png");
    buttonImages[0] = platform::LoadImage("pic/result_button.png");
    buttonImages[1] = platform::LoadImage("pic/result_button_mouse.png");
    buttonImages[2] = platform::LoadImage("pic/result_button_click.png");
    rankImages[0] = platform::LoadImage("pic/result_rankC.png");
    rankImages[1] = platform::LoadImage("pic/result_rankB.png");
    rankImages[2] = platform::LoadImage("pic/result_rankA.png");

    // Streamed loading stays in force after this scene; the title sets its own before loading.
    platform::SetSoundLoadMode(platform::SoundLoadMode::Stream);
    backMusic = platform::LoadSound("sound/pelmark_title2.ogg", 3);
    effectSounds[0] = platform::LoadSound("sound/drumroll.ogg", 3);
    effectSounds[1] = platform::LoadSound("sound/dan.ogg", 3);
    effectSounds[2] = platform::LoadSound("sound/child.ogg", 3);

    platform::SetSoundVolume(backMusic, 127);
    platform::PlaySound(backMusic, platform::PlayType::Loop, true);

    wallImage = platform::LoadImage("pic/result_wall.png");
    // Zeroed as the drum roll starts, so the reveal and cheer frames are measured from there.
    frameCount = 0;
    platform::PlaySound(effectSounds[0], platform::PlayType::Once, true);
}

bool CResultScene::PointerOnButton() {
    return MouseX > 90 && MouseX < 390 && MouseY > 520 && MouseY < 590;
}

void CResultScene::Update() {
    // Only the music stops on the way out: the effect sounds run on into the title.
    if (KeyFrames[platform::key::kEscape] != 0) {
        platform::StopSound(backMusic);
        // The manager swaps scenes only at its next Update, so this object stays alive for the
        // rest of this one.
        sceneChanger->ChangeScene(eScene_Menu);
    }
    // Any held-frame count counts, so a button held since before the scene, or dragged onto the
    // button, returns at once.
    if (PointerOnButton() && GetMouseButtonFrames(1) > 0) {
        platform::StopSound(backMusic);
        sceneChanger->ChangeScene(eScene_Menu);
    }
    // The count passes each value once, so equality plays the sound a single time. With the
    // increment last, the Update at 140 leaves 141, which already passes the > test in Draw.
    if (frameCount == kRevealFrame) platform::PlaySound(effectSounds[1], platform::PlayType::Once, true);
    if (frameCount == kCheerFrame && ClearedMissions > 2) {
        platform::PlaySound(effectSounds[2], platform::PlayType::Once, true);
    }
    ++frameCount;
}

void CResultScene::Draw() {
    CBaseScene::Draw();

    // Blending must be switched off again after the wall, or everything drawn later would be
    // translucent too.
    platform::SetBlendMode(platform::BlendMode::Alpha, 100);
    platform::DrawImage(0, 0, wallImage, true);
    platform::SetBlendMode(platform::BlendMode::None, 0);

    platform::DrawImageCentred(240, 130, 1.0, 0.0, headlineImages[0], true, false);

    if (frameCount > kRevealFrame) {
        // The play scene stores 0 to 3; the clamp only keeps the tables below from being overrun.
        const int cleared = std::clamp(ClearedMissions, 0, 3);
        platform::DrawImageCentred(240, 255, 1.0, 0.0, cleared > 0 ? headlineImages[2] : headlineImages[1],
                                   true, false);
        // Badges fill from the left: two cleared missions put them at x 150 and 240.
        for (int i = 0; i < cleared; ++i) {
            platform::DrawImageCentred(150 + 90 * i, 350, 1.0, 0.0, missionBadges[i], true, false);
        }
        // One cleared mission gives index 0, rank C; three give index 2, rank A. The test also
        // keeps -1 from being used as an index.
        if (cleared > 0) platform::DrawImageCentred(240, 450, 1.0, 0.0, rankImages[cleared - 1], true, false);
    }

    int button = buttonImages[0];
    if (PointerOnButton()) button = GetMouseButtonFrames(1) > 0 ? buttonImages[2] : buttonImages[1];
    platform::DrawImageCentred(240, 560, 1.0, 0.0, button, true, false);
}
