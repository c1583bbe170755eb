#pragma once
#include "platform/graphics.h"
#include "scene/base_scene.h"

// The title: scrolling background, start button, click ripples, the closing iris into a game,
// and S held for the sound room. What outlasts a visit is file-scope (scene/menu_state.h).
class CMenuScene : public CBaseScene {
  public:
    explicit CMenuScene(ISceneChanger* changer);
    // Frees the images and the (by then stopped) title music of this visit; see the .cpp.
    ~CMenuScene() override;
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CMenuScene"; }

    // Set afresh by each visit's constructor.
    double ButtonScale = 1.0;
    bool ButtonPressed = false;
    int FadeAlpha = 255;
    bool FadingIn = true;
    bool FadingOut = false;
    platform::Colour RippleColors[3] = {};

  private:
    void MakeRippleTick();
    void DrawRipples();
    void DrawIris();
};
