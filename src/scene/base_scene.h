#pragma once
#include <cstddef>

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

    // A new scene starts from all-zero memory, as the manager creates every scene afresh; members
    // the constructor does not set read 0.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

  protected:
    int backImage{0};
    int backMusic{0};
    ISceneChanger* sceneChanger{nullptr};
};
