#pragma once
#include "scene/base_scene.h"

class CResultScene : public CBaseScene {
public:
    explicit CResultScene(ISceneChanger* changer);
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CResultScene"; }
};
