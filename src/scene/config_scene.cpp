#include "scene/config_scene.h"

CConfigScene::CConfigScene(ISceneChanger* changer) : CBaseScene(changer) {}

void CConfigScene::Update() {}

void CConfigScene::Draw() { CBaseScene::Draw(); }
