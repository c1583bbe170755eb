#pragma once
#include "base/task.h"
#include "scene/scene_changer.h"

class CBaseScene : public CTask {
  public:
    explicit CBaseScene(ISceneChanger* changer);
    // Releases backImage and nothing else: a scene stops its own music where it means to.
    virtual ~CBaseScene();

    void Draw() override;
    // Class name of the scene, for the headless trace.
    virtual const char* Name() const = 0;

  protected:
    int backImage{0};
    int backMusic{0};
    ISceneChanger* sceneChanger{nullptr};
};
