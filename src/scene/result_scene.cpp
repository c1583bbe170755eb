#include "scene/result_scene.h"

CResultScene::CResultScene(ISceneChanger* changer) : CBaseScene(changer) {}

void CResultScene::Update() {}

void CResultScene::Draw() { CBaseScene::Draw(); }
