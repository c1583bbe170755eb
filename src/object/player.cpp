/*
 * Aims a shot once, from where the pointer is at its creation, then moves it in a straight line.
 */
#include "object/player.h"

#include "base/input.h"
#include "object/rules.h"
#include "platform/graphics.h"

CPlayer::CPlayer(int value, int color, int image, double x, double y) {
    this->value = value;
    subValue = value;
    this->color = color;
    this->image = image;
    this->x = x;
    this->y = y;
    radius = 16;
    // The velocity has length 20, so a shot covers 20 pixels an update.
    AimShot(x, y, static_cast<double>(MouseX), static_cast<double>(MouseY), &vx, &vy);
}

void CPlayer::Update() {
    x += vx;
    y += vy;
}

void CPlayer::Draw() {
    platform::DrawCircle(static_cast<int>(x), static_cast<int>(y), radius, platform::MakeColour(0, 0, 0),
                         true, 1);
}
