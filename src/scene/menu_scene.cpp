#include "scene/menu_scene.h"

CMenuScene::CMenuScene(ISceneChanger* changer) : CBaseScene(changer) {}

void CMenuScene::Update() {}

void CMenuScene::Draw() { CBaseScene::Draw(); }
