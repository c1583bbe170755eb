#include "scene/menu_scene.h"

#include <cmath>
#include <initializer_list>

#include "base/input.h"
#include "object/object_mgr.h"
#include "platform/graphics.h"
#include "platform/portable_math.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "scene/config_scene.h"
#include "scene/menu_iris.h"
#include "scene/menu_state.h"

int BackScroll;
Ripple Ripples[kRippleCount];
TitleAssets TitleHandles;

namespace {

constexpr int kButtonX = 240;
constexpr int kButtonY = 440;
constexpr int kButtonRadius = 100;

using platform::BlendMode;
using platform::PlayType;

}  // namespace

CMenuScene::CMenuScene(ISceneChanger* changer) : CBaseScene(changer) {
    // The title has no background image or music of the base's kind.
    backImage = -1;
    backMusic = -1;

    FadingOut = false;
    FadingIn = true;
    FadeAlpha = 255;
    ButtonPressed = false;

    TitleHandles.backTile = platform::LoadImage("pic/title_back.png");
    TitleHandles.logo = platform::LoadImage("pic/title_logo.png");
    TitleHandles.button = platform::LoadImage("pic/title_button.png");
    TitleHandles.buttonPressed = platform::LoadImage("pic/title_button_mo.png");
    TitleHandles.credit = platform::LoadImage("pic/title_credit.png");
    TitleHandles.iris = platform::LoadImage("pic/BC.png");
    ButtonScale = 1.0;

    RippleColors[0] = platform::MakeColour(255, 242, 0);
    RippleColors[1] = platform::MakeColour(255, 255, 255);
    RippleColors[2] = platform::MakeColour(92, 177, 255);

    // Only the flags: a record's echo sound stays until the record is used again.
    for (Ripple& ripple : Ripples) ripple.active = false;

    // The water and spread sounds of an earlier visit may have run on into the sound room; by now
    // they are done with. (After a game they are already gone: releasing them again does nothing.)
    platform::ReleaseHandle(TitleHandles.water);
    platform::ReleaseHandle(TitleHandles.spread);

    platform::SetSoundLoadMode(platform::SoundLoadMode::Stream);
    TitleHandles.music = platform::LoadSound("sound/pelmark_title.ogg", 3);
    platform::SetSoundLoadMode(platform::SoundLoadMode::Memory);
    TitleHandles.water = platform::LoadSound("sound/water.ogg", 3);
    TitleHandles.spread = platform::LoadSound("sound/spread.ogg", 3);

    platform::SetSoundVolume(TitleHandles.spread, 160);
    platform::SetSoundLoopPosition(TitleHandles.music, 7000);
    platform::PlaySound(TitleHandles.music, PlayType::Loop, true);

    // The scenes reached from here make their fonts and texts ahead, while the title shows (queued
    // after the title's own pictures, which its first frame needs).
    CObjectMgr::MakeFontsAhead();
    CConfigScene::MakeTextsAhead();
}

// Without this, every round trip to the sound room would leave another set of the title's
// pictures and its stopped music loaded until the next game starts. Sounds that may still be
// playing (water, spread, echoes) are left to run on and freed by the next visit.
CMenuScene::~CMenuScene() {
    platform::ReleaseHandle(TitleHandles.backTile);
    platform::ReleaseHandle(TitleHandles.logo);
    platform::ReleaseHandle(TitleHandles.button);
    platform::ReleaseHandle(TitleHandles.buttonPressed);
    platform::ReleaseHandle(TitleHandles.credit);
    platform::ReleaseHandle(TitleHandles.iris);
    platform::ReleaseHandle(TitleHandles.music);
}

void CMenuScene::Update() {
    const int held = GetMouseButtonFrames(1);

    // Squares in integers; 64 bits so that a pointer far outside the window cannot overflow them.
    const long long dx = MouseX - kButtonX;
    const long long dy = MouseY - kButtonY;
    const double distance = std::sqrt(static_cast<double>(dy * dy + dx * dx));

    if (distance < kButtonRadius) {
        ButtonScale = 1.05;
        // Arriving on the button with the button already held shows the pressed look but starts
        // nothing: only the second frame of a press starts the game.
        if (held >= 2) ButtonPressed = true;
        if (held == 2) {
            FadingOut = true;
            platform::PlaySound(TitleHandles.spread, PlayType::Once, true);
        }
    } else {
        ButtonPressed = false;
        ButtonScale = 1.0;
        if (held % 8 == 1) MakeRippleTick();
    }

    for (Ripple& ripple : Ripples) {
        if (!ripple.active) continue;
        ripple.age *= 1.1;
        if (ripple.age > 271) ripple.active = false;
    }

    if (FadingOut) {
        FadeAlpha += 4;
        if (FadeAlpha > 255) {
            platform::ReleaseAllImages();
            platform::ReleaseAllSounds();
            sceneChanger->ChangeScene(eScene_Game);
        }
    }

    if (FadingIn) {
        FadeAlpha -= 16;
        if (FadeAlpha < 0) FadingIn = false;  // left below zero, -1 after a plain fade-in
    }

    // Asked after the game request, so S held wins when both come in one frame.
    if (KeyFrames[platform::key::kS] != 0) {
        platform::StopSound(TitleHandles.music);
        sceneChanger->ChangeScene(eScene_Config);
    }
}

void CMenuScene::MakeRippleTick() {
    Ripple* ripple = nullptr;
    for (Ripple& candidate : Ripples) {
        if (!candidate.active) {
            ripple = &candidate;
            break;
        }
    }

    if (ripple != nullptr) {
        // The random draws come in a fixed order, so a seeded run replays exactly.
        ripple->active = true;
        ripple->age = 1.0;
        // A pointer outside the window packs into odd positions; the game lives with that.
        ripple->packedPos = MouseX * 1000 + MouseY;
        ripple->discRadius = platform::Random(16) + 56;
        ripple->discColor = RippleColors[platform::Random(2)];

        platform::ReleaseHandle(ripple->echoSound);
        ripple->echoSound = platform::DuplicateSound(TitleHandles.water, 3);
        const int octave = platform::Random(3) - 2;  // a quarter, half, one or two times the pitch
        platform::SetSoundFrequency(ripple->echoSound,
                                    static_cast<int>(44100 * platform::math::Pow(2.0, octave)));
        platform::PlaySound(ripple->echoSound, PlayType::Once, true);

        for (RippleSatellite& satellite : ripple->satellites) {
            const int offsetX = platform::Random(400) - 200;
            const int offsetY = platform::Random(200) - 100;
            // Added to the packed centre, so a y offset past 0 or 999 borrows from x: a quirk
            // of the game's look, kept.
            satellite.packedPos = ripple->packedPos + offsetX * 1000 + offsetY;
            satellite.discRadius = platform::Random(16) + 24;
            satellite.showAge = platform::Random(4) + 4;
        }
    }

    // Every tick is heard, also when all sixteen ripples are still alive.
    platform::PlaySound(TitleHandles.water, PlayType::Once, true);
}

void CMenuScene::Draw() {
    CBaseScene::Draw();

    if (BackScroll / 1000 > 480) {
        BackScroll = 0;
    } else {
        BackScroll += 1001;
    }
    const int scrollX = BackScroll / 1000;
    const int scrollY = BackScroll % 1000;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            platform::DrawImage(scrollX - 1700 + 170 * column, scrollY - 1700 + 170 * row,
                                TitleHandles.backTile, true);
        }
    }

    DrawRipples();

    platform::DrawImageCentred(250, 120, 1.0, 0.0, TitleHandles.logo, true, false);
    platform::DrawImageCentred(kButtonX, kButtonY, ButtonScale, 0.0,
                               ButtonPressed ? TitleHandles.buttonPressed : TitleHandles.button, true, false);
    platform::DrawImageCentred(240, 620, 1.0, 0.0, TitleHandles.credit, true, false);

    if (FadingIn) {
        platform::SetBlendMode(BlendMode::Alpha, FadeAlpha);
        platform::DrawBox(0, 0, 480, 640, platform::MakeColour(0, 0, 0), true);
    }
    if (FadingOut) DrawIris();

    platform::SetBlendMode(BlendMode::None, 0);
    // Above 255 (after the fade-in) the platform plays at full volume.
    platform::SetSoundVolume(TitleHandles.music, 256 - FadeAlpha);
}

void CMenuScene::DrawRipples() {
    for (const Ripple& ripple : Ripples) {
        if (!ripple.active) continue;
        const int alpha = static_cast<int>(256 - ripple.age);
        platform::SetBlendMode(BlendMode::Alpha, alpha);
        platform::DrawCircle(PackedX(ripple.packedPos), PackedY(ripple.packedPos), ripple.discRadius,
                             ripple.discColor, true, 1);
        platform::SetBlendMode(BlendMode::None, 0);

        for (const RippleSatellite& satellite : ripple.satellites) {
            if (!(satellite.showAge < ripple.age)) continue;
            platform::SetBlendMode(BlendMode::Alpha, alpha);
            platform::DrawCircle(PackedX(satellite.packedPos), PackedY(satellite.packedPos),
                                 satellite.discRadius, ripple.discColor, true, 1);
            platform::SetBlendMode(BlendMode::None, 0);
        }
    }
}

// Drawn in whatever blend state the fade-in veil left: during a fade-in the iris is translucent
// too, as the game has it.
void CMenuScene::DrawIris() {
    const double c = IrisOpening(FadeAlpha);
    const IrisShape iris = IrisAt(c);
    const platform::Colour black = platform::MakeColour(0, 0, 0);
    for (const IrisBox& box : {iris.top, iris.bottom, iris.left, iris.right}) {
        platform::DrawBox(box.x1, box.y1, box.x2, box.y2, black, true);
    }
    platform::DrawImageCentred(240, 320, iris.maskScale, 0.0, TitleHandles.iris, true, false);
}
