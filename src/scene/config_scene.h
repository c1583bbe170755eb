#pragma once
#include "scene/base_scene.h"

class CConfigScene : public CBaseScene {
public:
    explicit CConfigScene(ISceneChanger* changer);
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CConfigScene"; }
};
