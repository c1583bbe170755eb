#pragma once

// Everything advanced and drawn once a frame. Within a frame every Update runs before any Draw.
class CTask {
  public:
    virtual ~CTask() = default;
    virtual void Update() = 0;
    virtual void Draw() = 0;
};
