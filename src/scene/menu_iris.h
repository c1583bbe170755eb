#pragma once
// Geometry of the closing iris drawn over the title during its fade-out.

struct IrisBox {
    int x1, y1, x2, y2;  // two opposite corners, in the order they are drawn
};

struct IrisShape {
    IrisBox top, bottom, left, right;
    double maskScale;  // scale of the 480 x 640 mask image centred at (240, 320)
};

// c = cos(fadeAlpha / 256 * pi / 2): 1 while the fade is low, 0 when it is complete.
double IrisOpening(int fadeAlpha);

// Four black boxes around a window the size of the mask image at scale 3c, every coordinate
// truncated toward zero.
IrisShape IrisAt(double c);
