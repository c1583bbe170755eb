#pragma once
#include "scene/scene_id.h"

class ISceneChanger {
  public:
    virtual ~ISceneChanger() = 0;
    // Records the wish; the switch happens at the start of the manager's next Update.
    virtual void ChangeScene(eScene next) = 0;
};

inline ISceneChanger::~ISceneChanger() = default;
