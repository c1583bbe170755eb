#pragma once
#include <functional>

#include "base/task.h"
#include "scene/base_scene.h"
#include "scene/scene_changer.h"

// Owns the current scene and replaces it between frames when a scene asks for another one.
class CSceneMgr : public CTask, public ISceneChanger {
  public:
    using Factory = std::function<CBaseScene*(eScene, ISceneChanger*)>;

    CSceneMgr();
    // For tests: scenes come from `factory`, the first one being `first`.
    CSceneMgr(Factory factory, eScene first);
    ~CSceneMgr() override;

    void Update() override;
    void Draw() override;
    void ChangeScene(eScene next) override;

    const char* CurrentSceneName() const;
    CBaseScene* CurrentScene() const { return currentScene; }

    // Creates the scene an identifier names; nullptr for an identifier that names none.
    static CBaseScene* CreateScene(eScene scene, ISceneChanger* changer);

  private:
    CBaseScene* currentScene{nullptr};
    eScene nextScene{eScene_None};
    Factory factory;
};
