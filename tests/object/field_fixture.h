#pragma once
// Small helpers for play-field tests: recognisable fake handles, a recorder for the drops' sounds,
// and ways to put drops, shots and fragments exactly where a case needs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/input.h"
#include "object/bomb.h"
#include "object/enemy.h"
#include "object/object_mgr.h"
#include "object/player.h"
#include "platform/trace.h"

// Fake sound handles in the play scene's order: combo_01..combo_10 = 101..110, babble 111, spread 112.
inline constexpr int kCombo1 = 101;
inline constexpr int kBabble = 111;
inline constexpr int kSpread = 112;

// Set by the test environment: whether the platform runs headless, and where it traces drawn images.
extern bool FieldPlatformStarted;
extern std::string FieldTracePath;

// The trace line of everything `draw` drew (images and text, in order).
inline std::string TracedDrawing(const std::function<void()>& draw) {
    platform::trace::EndPass("before");
    draw();
    platform::trace::EndPass("draw");
    std::fflush(nullptr);
    std::ifstream file(FieldTracePath);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    return last;
}

inline std::vector<int>& PlayedSounds() {
    static std::vector<int> played;
    return played;
}

inline void RecordDropSound(int sound) { PlayedSounds().push_back(sound); }

// Records every drop sound for the life of the test and leaves the field empty afterwards.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayedSounds().clear();
        platformPlayer = PlayDropSound;
        PlayDropSound = RecordDropSound;
        for (int i = 0; i < 25; ++i) frames[i] = -1;
        for (int i = 0; i < 12; ++i) sounds[i] = 101 + i;
        BombList.clear();
        SplashList.clear();
    }
    void TearDown() override {
        BombList.clear();
        SplashList.clear();
        PlayDropSound = platformPlayer;
    }

    // A drop showing `number` as if it had been created with it.
    static void SetNumber(CObject& drop, double number) {
        drop.value = number;
        drop.subValue = number;
        drop.radius = DropRadius(number);
    }
    CObject& AddDrop(CObjectMgr& mgr, double x, double y, int colour, double number, int age = 0) {
        mgr.AddObject(1, frames, sounds, x, y, 1.0, colour);
        SetNumber(*mgr.objects.back(), number);
        mgr.ages.back() = age;
        return *mgr.objects.back();
    }
    // A shot from (x, y) aimed at the pointer position (mx, my).
    CObject& AddShot(CObjectMgr& mgr, double x, double y, int mx, int my) {
        MouseX = mx;
        MouseY = my;
        const int shotImage = -1;
        mgr.AddObject(0, &shotImage, nullptr, x, y, 1.0, -1.0);
        return *mgr.objects.back();
    }
    static CBomb& AddFragment(double x, double y, double angle, int power, int colour) {
        BombList.push_back(std::make_shared<CBomb>(x, y, angle, power, colour, -1));
        return *BombList.back();
    }

    int frames[25]{};
    int sounds[12]{};
    DropSoundPlayer platformPlayer = nullptr;
};
