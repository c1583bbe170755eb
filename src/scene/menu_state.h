#pragma once
// The title's state that outlasts a visit to the title: the background scroll, the ripple records
// and their echo sounds, the loaded sounds. (What each visit starts afresh is in CMenuScene.)
#include "platform/graphics.h"
#include "platform/handle.h"

struct RippleSatellite {
    int packedPos;   // x * 1000 + y
    int discRadius;  // 24 to 40
    int showAge;     // 4 to 8: drawn only while the ripple's age is greater
};

struct Ripple {
    RippleSatellite satellites[4];
    bool active;
    int packedPos;   // x * 1000 + y, the pointer at the click
    int discRadius;  // 56 to 72
    double age;      // 1.0 at creation, times 1.1 each frame; retired past 271
    platform::Colour discColor;
    // The ripple's own copy of the water sound; kept after the ripple fades and released only
    // when the record is next used.
    platform::Handle echoSound;
};

inline constexpr int kRippleCount = 16;

// Packed as x * 1000 + y with both parts equal. Never reset by the scene: a later visit to the
// title carries on scrolling from where the last one stood.
extern int BackScroll;
extern Ripple Ripples[kRippleCount];

// The title's images and sounds.
struct TitleAssets {
    platform::Handle backTile;
    platform::Handle logo;
    platform::Handle button;
    platform::Handle buttonPressed;
    platform::Handle credit;
    platform::Handle iris;
    platform::Handle music;
    platform::Handle water;
    platform::Handle spread;
};
extern TitleAssets TitleHandles;

// Decodes a position packed as x * 1000 + y, both parts truncating toward zero.
inline int PackedX(int packed) {
    return packed / 1000;
}
inline int PackedY(int packed) {
    return packed % 1000;
}
