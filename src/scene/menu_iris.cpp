#include "scene/menu_iris.h"

#include "platform/portable_math.h"

double IrisOpening(int fadeAlpha) {
    return platform::math::Cos(fadeAlpha * (1.0 / 256) * 1.5707963267949);
}

IrisShape IrisAt(double c) {
    IrisShape shape{};
    // The top box ends one pixel lower than the mask's window starts: kept as the game has it.
    shape.top = {-480, -640, 960, static_cast<int>(320 - 960 * c + 1)};
    shape.bottom = {-480, 1280, 960, static_cast<int>(320 + 960 * c)};
    shape.left = {-480, -640, static_cast<int>(240 - 720 * c), 1280};
    shape.right = {960, -640, static_cast<int>(240 + 720 * c), 1280};
    shape.maskScale = 3 * c;
    return shape;
}
