/*
 * Flies a burst fragment in a straight line until its life runs out.
 */
#include "object/bomb.h"

#include "object/rules.h"
#include "platform/graphics.h"

CBomb::CBomb(double x, double y, double angle, int power, int color, int image) {
    this->x = x;
    this->y = y;
    // CObjectMgr erases the fragment after 50 updates, or sooner on a hit.
    value = 50;
    subValue = power;
    FragmentVelocity(angle, &vx, &vy);
    this->color = color;
    radius = 12;
    this->image = image;
}

void CBomb::Update() {
    x += vx;
    y += vy;
    value -= 1;
}

void CBomb::Draw() {
    platform::DrawImageCentred(static_cast<int>(x), static_cast<int>(y), 0.3, 0.0, image, true, false);
}
