#include "scene/game_scene.h"

CGameScene::CGameScene(ISceneChanger* changer) : CBaseScene(changer) {}

void CGameScene::Update() {}

void CGameScene::Draw() { CBaseScene::Draw(); }
int ClearedMissions = 0;
