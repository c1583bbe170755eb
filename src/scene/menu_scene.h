#pragma once
#include "scene/base_scene.h"

class CMenuScene : public CBaseScene {
public:
    explicit CMenuScene(ISceneChanger* changer);
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CMenuScene"; }
};
