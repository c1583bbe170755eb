#include "object/enemy.h"

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace {
void PlayOnce(int sound) {
    platform::PlaySound(sound, platform::PlayType::Once, true);
}
}  // namespace

DropSoundPlayer PlayDropSound = PlayOnce;

int DropRadius(double number) {
    // Deliberate: the tiny shrink term truncates 2 to 5 down to 31, so only a 1 gets radius 32.
    return static_cast<int>(32 - (1 - 1 / number) * 0.2 / 100);
}

double DropScale(double value) {
    return 0.8 - (1 - 1 / value) * 0.2 / 100;
}

int NumberIndent(double value) {
    return value < 10 ? 5 : 12;
}

int ComboSoundIndex(int comboCount) {
    // The 11th rise in a row plays sounds[11], the spread sound, as it always has; from the 12th on
    // the last combo chime repeats so the table is never read past its end.
    return comboCount <= 11 ? comboCount : 10;
}

CEnemy::CEnemy(double x, double y, int color, const int* frames, const int* sounds, const int* fonts) {
    this->x = x;
    this->y = y;
    value = platform::Random(4) + 1;
    subValue = value;
    animCount = 0;
    vx = 0;
    comboCount = 0;
    vy = 0.7;
    radius = DropRadius(value);
    this->color = color;
    for (int i = 0; i < 25; ++i) this->frames[i] = frames[i];
    // The caller lists combo_01..combo_10, babble, spread; the drop keeps babble first.
    for (int i = 0; i < 10; ++i) this->sounds[i + 1] = sounds[i];
    this->sounds[0] = sounds[10];
    this->sounds[11] = sounds[11];
    numberFont = fonts[0];
    comboFont = fonts[1];
}

CEnemy::~CEnemy() {
    if (value <= 0) PlayDropSound(sounds[11]);
}

void CEnemy::Update() {
    x += vx;
    animCount += 1;
    y += vy;
    if (animCount >= 125) animCount = 0;
    if (value > subValue) {
        comboCount += 1;
        PlayDropSound(sounds[ComboSoundIndex(comboCount)]);
        subValue = value;
    } else if (value < subValue) {
        // A fall to 0 or less stays quiet: the drop is about to go, and its going plays spread.
        if (value > 0) {
            PlayDropSound(sounds[0]);
            comboCount = 0;
        }
        subValue = value;
    }
}

void CEnemy::Draw() {
    platform::DrawImageCentred(static_cast<int>(x), static_cast<int>(y), DropScale(value), 0.0,
                               frames[animCount / 5], true, false);
    platform::DrawFormattedText(static_cast<int>(x - NumberIndent(value)), static_cast<int>(y - 10),
                                platform::MakeColour(255, 255, 255), numberFont, "%d",
                                static_cast<int>(value));
    if (comboCount > 0) {
        platform::DrawFormattedText(static_cast<int>(x + 12), static_cast<int>(y + 10),
                                    platform::MakeColour(255, 255, 0), comboFont, "%d+", comboCount);
    }
}
