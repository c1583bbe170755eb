/*
 * Draws, and finally releases, the background picture that derived scenes load.
 */
#include "scene/base_scene.h"

#include "platform/graphics.h"

CBaseScene::CBaseScene(ISceneChanger* changer) : backImage(0), sceneChanger(changer) {}

CBaseScene::~CBaseScene() {
    // Derived destructors run before this and must leave backImage unreleased.
    platform::ReleaseHandle(backImage);
}

void CBaseScene::Draw() {
    platform::DrawImage(0, 0, backImage, false);
}
