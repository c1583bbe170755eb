#pragma once
#include "scene/base_scene.h"

class CGameScene : public CBaseScene {
public:
    explicit CGameScene(ISceneChanger* changer);
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CGameScene"; }
};
extern int ClearedMissions;
