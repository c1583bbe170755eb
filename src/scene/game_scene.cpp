#include "scene/game_scene.h"

#include <cmath>

#include "base/input.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/portable_math.h"
#include "platform/random.h"
#include "platform/sound.h"

int CountdownBack = 0;
int ClearedMissions = 0;

namespace {

constexpr int kStartTime = 3000;       // 50 seconds
constexpr int kClearBonus = 1200;      // 20 seconds for each mission cleared
constexpr int kMaxTime = 5999;         // the clock shows at most 99
constexpr int kCountdownEnd = 120;     // the last countdown update; play starts after it
constexpr int kShotCooldown = 30;      // a shot needs more play frames than this since the last one
constexpr int kClearMovieFrames = 52;  // movie 2 stays the background this many play frames
constexpr int kEndFrames = 60;         // endCount at which the result scene is asked for
constexpr double kLauncherY = 630.0;
constexpr double kDropY = 16.0;

enum Cue { kStartCount = 0, kStartGo = 1, kClearCue = 2, kGameEnd = 3 };

const char* const kDropSoundFiles[12] = {
    "sound/combo_01.ogg", "sound/combo_02.ogg", "sound/combo_03.ogg", "sound/combo_04.ogg",
    "sound/combo_05.ogg", "sound/combo_06.ogg", "sound/combo_07.ogg", "sound/combo_08.ogg",
    "sound/combo_09.ogg", "sound/combo_10.ogg", "sound/babble.ogg",   "sound/spread.ogg",
};
const char* const kCountFiles[5] = {"pic/count3.png", "pic/count2.png", "pic/count1.png", "pic/start.png",
                                    "pic/finish.png"};
const char* const kMissionFiles[4] = {"pic/mission_30.png", "pic/mission_70.png", "pic/mission_100.png",
                                      "pic/mission_clear.png"};
const char* const kCueFiles[4] = {"sound/startcount.ogg", "sound/start!!.ogg", "sound/youmakepelmark!!.ogg",
                                  "sound/gameend.ogg"};

void PlayOnce(int sound) {
    platform::PlaySound(sound, platform::PlayType::Once, true);
}

// Centred, scale 1, no rotation, transparent: how every overlay of the scene is drawn.
void DrawOverlay(int image, int x = 240, int y = 320) {
    platform::DrawImageCentred(x, y, 1.0, 0.0, image, true, false);
}

}  // namespace

CGameScene::CGameScene(ISceneChanger* changer) : CBaseScene(changer) {
    // objectMgr is built first, as a member: it loads its own sheets and fonts and sets
    // MissionLevel to 0.
    timeLeft = kStartTime;
    launcherX = 240.0;
    shotCooldown = 60.0;  // so a click in the very first play frame fires
    clearMovieOn = false;
    frameCount = 0;
    endCount = 0;

    platform::LoadTiles("pic/drop_red.png", 25, 5, 5, 160, 160, dropFrames[0]);
    platform::LoadTiles("pic/drop_blue.png", 25, 5, 5, 160, 160, dropFrames[1]);
    for (int i = 0; i < 5; ++i) countImages[i] = platform::LoadImage(kCountFiles[i]);
    platform::LoadTiles("pic/player.png", 1, 1, 1, 32, 32, &shotImage);
    frameImage = platform::LoadImage("pic/frame.png");
    platform::LoadTiles("pic/number.png", 10, 1, 10, 27, 37, digitImages);
    CountdownBack = platform::LoadImage("pic/back.png");
    for (int i = 0; i < 4; ++i) missionImages[i] = platform::LoadImage(kMissionFiles[i]);

    platform::SetSoundLoadMode(platform::SoundLoadMode::Memory);
    for (int i = 0; i < 12; ++i) dropSounds[i] = platform::LoadSound(kDropSoundFiles[i], 3);
    platform::SetSoundLoadMode(platform::SoundLoadMode::Stream);
    backMusic =
        platform::LoadSound(platform::Random(1) == 0 ? "sound/pelmark.ogg" : "sound/pelmark_rev.ogg", 3);
    for (int i = 0; i < 4; ++i) cueSounds[i] = platform::LoadSound(kCueFiles[i], 3);
    // The load mode stays at streamed for whoever loads next.

    backImage = platform::LoadImage("pic/movie1.gif");
    clearMovie = platform::LoadImage("pic/movie2.gif");
}

void CGameScene::Update() {
    if (frameCount == 0 || frameCount == 30 || frameCount == 60) PlayOnce(cueSounds[kStartCount]);
    if (frameCount == 90) PlayOnce(cueSounds[kStartGo]);
    if (frameCount > kCountdownEnd && endCount == 0) PlayFrame();
    ++frameCount;
    if (endCount > 0) ++endCount;
    if (endCount >= kEndFrames) sceneChanger->ChangeScene(eScene_Result);
}

void CGameScene::PlayFrame() {
    // The music starts over whenever it has ended; a failed load answers -1 and never starts.
    if (platform::SoundStatus(backMusic) == 0) PlayOnce(backMusic);
    if (platform::MovieStatus(backImage) == 0 && !clearMovieOn) platform::PlayMovie(backImage);
    if (clearMovieOn && sinceClear >= kClearMovieFrames) {
        platform::PauseMovie(clearMovie);
        platform::PlayMovie(backImage);
        clearMovieOn = false;
    }

    if (KeyFrames[platform::key::kEscape] != 0) {
        // The rest of this frame still runs; the title replaces the scene at the next update.
        sceneChanger->ChangeScene(eScene_Menu);
        platform::StopSound(backMusic);
    }

    SpawnDrop();

    if (GetMouseButtonFrames(1) == 1 && shotCooldown > kShotCooldown) {
        // The shot leaves from where the launcher was drawn last frame.
        objectMgr.AddObject(0, &shotImage, dropSounds, launcherX, kLauncherY, 1.0, -1.0);
        shotCooldown = 0;
    }

    objectMgr.Update();

    launcherX = 240.0 + 228.0 * platform::math::Sin(timeLeft / 20.0);

    if (objectMgr.clearedCount != lastClearedCount) {
        // Two missions cleared in one manager update earn one bonus and one cue.
        platform::PauseMovie(backImage);
        platform::PlayMovie(clearMovie);  // never rewound: each clear resumes where the last paused
        PlayOnce(cueSounds[kClearCue]);
        timeLeft += kClearBonus;
        clearMovieOn = true;
        sinceClear = 0;
        if (timeLeft > kMaxTime) timeLeft = kMaxTime;
        if (MissionLevel > 2) timeLeft = 0;  // the third mission ends the game at once
    }
    lastClearedCount = objectMgr.clearedCount;

    if (timeLeft <= 0) {
        platform::PauseMovie(backImage);
        platform::StopSound(backMusic);
        PlayOnce(cueSounds[kGameEnd]);
        endCount += 1;
        ClearedMissions = lastClearedCount;
    }

    // Keep the pointer near the window. Every check uses the position sampled at the start of
    // the frame, so a pointer beyond two edges is moved twice and only half-way back (deliberate).
    if (MouseX < 0) platform::SetPointer(0, MouseY);
    if (MouseY < -30) platform::SetPointer(MouseX, -30);
    if (MouseX > 480) platform::SetPointer(480, MouseY);
    if (MouseY > 640) platform::SetPointer(MouseX, 640);

    shotCooldown += 1;
    timeLeft -= 1;
    sinceClear += 1;
}

// One drop every 60 play frames, in a lane chosen by the clock: left, right, centre, left, ...
void CGameScene::SpawnDrop() {
    int low = 0;
    int span = 0;
    switch (timeLeft % 180) {
        case 0:
            low = 160, span = 160;
            break;  // centre
        case 120:
            low = 40, span = 120;
            break;  // left
        case 60:
            low = 320, span = 110;
            break;  // right
        default:
            return;
    }
    const int color = platform::Random(1);  // colour first, then the position
    const int x = platform::Random(span) + low;
    objectMgr.AddObject(1, dropFrames[color], dropSounds, x, kDropY, 1.0, color);
}

void CGameScene::Draw() {
    if (!clearMovieOn) {
        platform::DrawImage(0, 0, backImage, false);
    } else {
        platform::DrawImage(0, 0, clearMovie, true);
    }
    if (frameCount <= kCountdownEnd + 1) DrawOverlay(CountdownBack);

    objectMgr.Draw();

    const int tipX = static_cast<int>(launcherX);
    platform::DrawTriangle(tipX, 606, static_cast<int>(launcherX - 20), 640, static_cast<int>(launcherX + 20),
                           640, platform::MakeColour(0, 0, 0), true);
    platform::DrawImage(0, 0, frameImage, true);

    const int seconds = timeLeft / 60;
    DrawOverlay(digitImages[(seconds / 10) % 10], 105, 30);
    DrawOverlay(digitImages[seconds % 10], 135, 29);  // one pixel higher than the tens: as drawn

    if (frameCount < kCountdownEnd) DrawOverlay(countImages[frameCount / 30]);
    if (endCount > 0) DrawOverlay(countImages[4]);
    if (frameCount > kCountdownEnd && frameCount < 165) DrawOverlay(missionImages[0]);
    if (sinceClear > 0 && sinceClear < 40 && clearMovieOn) DrawOverlay(missionImages[3]);
    if (sinceClear > 45 && sinceClear < 90) DrawOverlay(missionImages[MissionLevel]);
}
