#pragma once
// The font files' faces, opened with SDL_ttf at the game's sizes. Opening a face reads its file's
// tables: milliseconds for the big CJK fonts, in the frame in which a scene starts. So the faces of
// released fonts stay open, a few of them, for the next font that asks for the same face (the
// scenes make the same fonts on every visit, and fonts made ahead leave theirs here).
//
// Any thread may take, keep and open faces. FreeType lets each face be used by one thread at a
// time, and faces be opened and closed by one thread at a time: a face taken from here belongs to
// the taker alone, and every opening and closing holds one lock.
#include <SDL_ttf.h>

#include <string>

namespace platform::detail {

// An opened face: its file, the game's size asked for, its style and outline.
struct FaceKey {
    std::string path;
    int size = 0;
    int style = 0;
    int outline = 0;
    bool operator==(const FaceKey&) const = default;
};

// The face as `key` asks: a kept one, or opened now. nullptr if the file does not open.
TTF_Font* TakeFace(const FaceKey& key);
// Keeps `face` (taken as `key`) for a later TakeFace; beyond a few, the oldest kept face closes.
// A null face is ignored.
void KeepFace(FaceKey key, TTF_Font* face);
// Closes every kept face.
void CloseKeptFaces();

}  // namespace platform::detail
