#pragma once
#include <memory>
#include <vector>

#include "base/task.h"
#include "object/bomb.h"
#include "object/object.h"
#include "object/sprash.h"

// Fragments and splashes of the running game; only the object manager fills and empties them.
extern std::vector<std::shared_ptr<CBomb>> BombList;
extern std::vector<std::shared_ptr<CSprash>> SplashList;
// Index of the current mission, 0 to 3 (3: all cleared), and the numbers a drop must show.
extern int MissionLevel;
extern const int MissionTargets[3];

// Holds the drops and shots of one game and applies the rules of the play field once a frame.
class CObjectMgr : public CTask {
  public:
    CObjectMgr();
    ~CObjectMgr() override;
    // Opens the faces of the play field's fonts in the background, so that a game's first frame
    // does not wait for its font files.
    static void MakeFontsAhead();

    // kind 0: a shot from value, color and images[0] at (x, y); kind 1: a drop of colour `color`
    // with 25 frames in `images` and 12 sounds; any other kind adds nothing.
    void AddObject(int kind, const int* images, const int* sounds, double x, double y, double value,
                   double color);
    void Update() override;
    void Draw() override;

    std::vector<std::shared_ptr<CObject>> objects;
    std::vector<double> lastX;
    std::vector<double> lastY;
    std::vector<int> ages;
    int fragmentImages[2]{};
    int fonts[2]{};
    int splashImages[2][14]{};
    int clearedCount{0};
    int burstPower{0};
    double burstAngle{0};
    bool retireFlag{false};

  private:
    // One object's turn within Update: move, contacts, retirement, mission, reflection, removal.
    void TakeTurn(int k);
    // Four fragments and a splash where drop k stood.
    void Burst(int k);
};
