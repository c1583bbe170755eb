#pragma once
#include "scene/base_scene.h"

// The hidden sound room: lists the five music tracks and plays the one picked with Up, Down
// and Enter. Reached by holding S on the title; Escape goes back.
class CConfigScene : public CBaseScene {
  public:
    explicit CConfigScene(ISceneChanger* changer);
    // Frees the five tracks and the two fonts this visit made, so that going back and forth
    // does not pile them up.
    ~CConfigScene() override;
    void Update() override;
    void Draw() override;
    const char* Name() const override { return "CConfigScene"; }
    // Renders the room's lines in the background (Japanese text, slow to render the first time),
    // so that entering the room draws them at once.
    static void MakeTextsAhead();

    static constexpr int kTrackCount = 5;

  protected:
    int titleFont{0};
    int listFont{0};
    int tracks[kTrackCount]{};
    int selected{0};
    bool playing{false};
};

// The tracks in list order: file names, and list lines of title, spaces and credit (UTF-8 here;
// the spaces are counted so that every line is 38 bytes in Shift-JIS, one column per byte in a
// fixed-pitch Japanese face, which lines the credits up).
extern const char* const TrackFiles[CConfigScene::kTrackCount];
extern const char* const TrackTitles[CConfigScene::kTrackCount];
// The face of the track list, exactly as the game names it: the first letter is Cyrillic.
extern const char* const ListFontFace;
