#include "object/object_mgr.h"

#include "object/enemy.h"
#include "object/player.h"
#include "object/rules.h"
#include "platform/font.h"
#include "platform/graphics.h"

std::vector<std::shared_ptr<CBomb>> BombList;
std::vector<std::shared_ptr<CSprash>> SplashList;
int MissionLevel = 0;
const int MissionTargets[3] = {30, 70, 100};

namespace {
constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 640;
// 30° and 10°, worked out with the field's π.
constexpr double kWideSpread = 0.5235987755983;
constexpr double kNarrowSpread = 0.17453292519943334;
// The drops' numbers, and the combo counts edged in black.
const platform::FontSpec NumberFont{nullptr, 25, 5, platform::kFontAntialias};
const platform::FontSpec ComboFont{nullptr, 15, 7, platform::kFontAntialiasEdge};

}  // namespace

void CObjectMgr::MakeFontsAhead() {
    platform::MakeFontAhead(NumberFont);
    platform::MakeFontAhead(ComboFont);
}

CObjectMgr::CObjectMgr() {
    // Fragments and splashes of an earlier game hold that game's images, which are gone by now.
    BombList.clear();
    SplashList.clear();
    // A fragment shows only the first frame of its colour's drop sheet.
    platform::LoadTiles("pic/drop_red.png", 1, 1, 1, 160, 160, &fragmentImages[0]);
    platform::LoadTiles("pic/drop_blue.png", 1, 1, 1, 160, 160, &fragmentImages[1]);
    platform::LoadTiles("pic/sprash_red.png", 14, 7, 2, 160, 160, splashImages[0]);
    platform::LoadTiles("pic/sprash_blue.png", 14, 7, 2, 160, 160, splashImages[1]);
    fonts[0] = platform::CreateFont(NumberFont);
    fonts[1] = platform::CreateFont(ComboFont);
    MissionLevel = 0;
}

CObjectMgr::~CObjectMgr() {
    // Drops left here all show positive numbers between updates, so none plays its burst sound.
    objects.clear();
    lastX.clear();
    lastY.clear();
    ages.clear();
    BombList.clear();
    SplashList.clear();
    for (int& image : fragmentImages) platform::ReleaseHandle(image);
    for (auto& sheet : splashImages)
        for (int& image : sheet) platform::ReleaseHandle(image);
    for (int& font : fonts) platform::ReleaseHandle(font);
}

void CObjectMgr::AddObject(int kind, const int* images, const int* sounds, double x, double y, double value,
                           double color) {
    std::shared_ptr<CObject> object;
    if (kind == 0) {
        object = std::make_shared<CPlayer>(static_cast<int>(value), static_cast<int>(color), images[0], x, y);
    } else if (kind == 1) {
        object = std::make_shared<CEnemy>(x, y, static_cast<int>(color), images, sounds, fonts);
    } else {
        return;
    }
    objects.push_back(std::move(object));
    lastX.push_back(0.0);
    lastY.push_back(0.0);
    ages.push_back(0);
}

void CObjectMgr::Update() {
    // Newest first; k only counts down, so removing entry k leaves the indices still to come intact.
    for (int k = static_cast<int>(objects.size()) - 1; k >= 0; --k) TakeTurn(k);

    for (int j = static_cast<int>(BombList.size()) - 1; j >= 0; --j) {
        BombList[j]->Update();
        if (BombList[j]->value <= 0) BombList.erase(BombList.begin() + j);
    }
    for (int j = static_cast<int>(SplashList.size()) - 1; j >= 0; --j) {
        SplashList[j]->Update();
        if (SplashList[j]->value <= 0) SplashList.erase(SplashList.begin() + j);
    }
}

void CObjectMgr::TakeTurn(int k) {
    CObject& object = *objects[k];
    object.Update();
    lastX[k] = object.x;
    lastY[k] = object.y;

    // Shot contact, against the older objects where they stood before moving this frame.
    for (int i = 0; i < k; ++i) {
        CObject& other = *objects[i];
        if (!Overlap(lastX[k], lastY[k], object.radius, lastX[i], lastY[i], other.radius)) continue;
        if (object.color != -1 && other.color != -1) continue;  // two drops never interact
        burstPower = static_cast<int>(object.value > other.value ? object.value : other.value);
        object.value = CutToFraction(object.value);
        other.value = CutToFraction(other.value);
    }

    // Fragment contact, newest fragment first. A fragment used up earlier in this frame is still in
    // the list until the fragments' own step, so it can still strike here (deliberate).
    for (int j = static_cast<int>(BombList.size()) - 1; j >= 0; --j) {
        CBomb& fragment = *BombList[j];
        if (!Overlap(lastX[k], lastY[k], object.radius, fragment.x, fragment.y, fragment.radius)) continue;
        // An object absorbs fragments without change for its first 6 turns and for 6 turns after each change.
        if (ages[k] > 5) {
            burstPower = static_cast<int>(object.value);
            const int power = static_cast<int>(fragment.subValue);
            // A shot's colour (-1) never matches, so a shot always loses.
            if (fragment.color == object.color) {
                object.value += power;
            } else {
                object.value -= power;
            }
            burstAngle = Direction(fragment.vx, fragment.vy);
            ages[k] = 0;
        }
        fragment.value = CutToFraction(fragment.value);
    }

    if (object.y > kScreenHeight) retireFlag = true;
    if (lastX[k] < 0 || lastX[k] > kScreenWidth || lastY[k] < 0) retireFlag = true;
    if (object.value <= 0) retireFlag = true;

    if (MissionLevel < 3 && object.value == MissionTargets[MissionLevel]) {
        MissionLevel += 1;
        clearedCount += 1;
        retireFlag = true;
    }
    if (MissionLevel < 3) {
        const int target = MissionTargets[MissionLevel];
        // Deliberate: an overshoot is reflected below the target, by the truncated (2v - 2t).
        if (object.value > target) object.value -= static_cast<int>(2 * object.value - 2 * target);
    }

    ages[k] += 1;

    if (!retireFlag) return;
    if (object.color != 0 && object.color != 1) {
        burstAngle = Direction(object.vx, object.vy);
    } else if (lastY[k] <= kScreenHeight) {
        Burst(k);
    }
    // Order-preserving: index k of the four lists must keep naming the same object.
    objects.erase(objects.begin() + k);
    lastX.erase(lastX.begin() + k);
    lastY.erase(lastY.begin() + k);
    ages.erase(ages.begin() + k);
    retireFlag = false;
}

void CObjectMgr::Burst(int k) {
    const int colour = objects[k]->color;
    // burstPower and burstAngle are whatever the last hit or retired shot left in them.
    for (double offset : {kWideSpread, kNarrowSpread, -kNarrowSpread, -kWideSpread}) {
        BombList.push_back(std::make_shared<CBomb>(lastX[k], lastY[k], burstAngle + offset, burstPower,
                                                   colour, fragmentImages[colour]));
    }
    SplashList.push_back(std::make_shared<CSprash>(lastX[k], lastY[k], colour, splashImages[colour]));
}

void CObjectMgr::Draw() {
    // Fragments under drops and shots, splashes on top; within a list the oldest is drawn last.
    for (int j = static_cast<int>(BombList.size()) - 1; j >= 0; --j) BombList[j]->Draw();
    for (int k = static_cast<int>(objects.size()) - 1; k >= 0; --k) objects[k]->Draw();
    for (int j = static_cast<int>(SplashList.size()) - 1; j >= 0; --j) SplashList[j]->Draw();
}
