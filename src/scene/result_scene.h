#pragma once
#include "scene/base_scene.h"

// Follows every game: drum roll, then the headline, one badge per cleared mission and the rank,
// and the button back to the title.
class CResultScene : public CBaseScene {
  public:
    explicit CResultScene(ISceneChanger* changer);
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CResultScene"; }

    // Update in which the dan sounds; its Draw is the first to show the result.
    static constexpr int kRevealFrame = 140;
    static constexpr int kCheerFrame = 155;

  protected:
    // The button's hit area is open: a pointer on its edge is outside.
    static bool PointerOnButton();

    int headlineImages[3]{};  // title, failed, success
    int buttonImages[3]{};    // normal, pointer on it, pointer on it with the left button held
    int wallImage{0};
    int frameCount{0};
    int missionBadges[3]{};  // 30, 70, 100
    int rankImages[3]{};     // C, B, A
    int effectSounds[3]{};   // drum roll, dan, child
};
