#include "scene/scene_mgr.h"

#include "platform/trace.h"
#include "scene/config_scene.h"
#include "scene/game_scene.h"
#include "scene/menu_scene.h"
#include "scene/result_scene.h"

namespace {
const char* SceneClassName(eScene scene) {
    switch (scene) {
        case eScene_Menu:
            return "CMenuScene";
        case eScene_Game:
            return "CGameScene";
        case eScene_Config:
            return "CConfigScene";
        case eScene_Result:
            return "CResultScene";
        default:
            return "none";
    }
}
}  // namespace

CBaseScene* CSceneMgr::CreateScene(eScene scene, ISceneChanger* changer) {
    switch (scene) {
        case eScene_Menu:
            return new CMenuScene(changer);
        case eScene_Game:
            return new CGameScene(changer);
        case eScene_Config:
            return new CConfigScene(changer);
        case eScene_Result:
            return new CResultScene(changer);
        default:
            return nullptr;
    }
}

CSceneMgr::CSceneMgr() : CSceneMgr(&CSceneMgr::CreateScene, eScene_Menu) {}

CSceneMgr::CSceneMgr(Factory sceneFactory, eScene first) : factory(std::move(sceneFactory)) {
    nextScene = eScene_None;
    currentScene = factory(first, this);
}

// The scene still current when the program ends goes with the manager, before the platform shuts
// down, so that nothing the game allocated outlives it (leak checkers stay quiet). Scenes do nothing
// a player could notice when destroyed: no drop left in play has a number of 0 or less.
CSceneMgr::~CSceneMgr() {
    delete currentScene;
}

void CSceneMgr::Update() {
    if (nextScene != eScene_None) {
        // An identifier that names no scene keeps the current one.
        if (nextScene >= eScene_Menu && nextScene <= eScene_Result) {
            delete currentScene;  // the old scene goes before the new one is built
            currentScene = factory(nextScene, this);
        }
        nextScene = eScene_None;
    }
    if (currentScene != nullptr) currentScene->Update();
}

void CSceneMgr::Draw() {
    if (currentScene != nullptr) currentScene->Draw();
}

void CSceneMgr::ChangeScene(eScene next) {
    nextScene = next;
    if (platform::trace::Enabled()) platform::trace::ChangeScene(SceneClassName(next));
}

const char* CSceneMgr::CurrentSceneName() const {
    return currentScene != nullptr ? currentScene->Name() : "none";
}
