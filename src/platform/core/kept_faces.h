#pragma once
// Font faces kept open for reuse. Opening a face reads its file's tables: milliseconds for the big
// CJK fonts, in the frame in which a scene starts. So the faces of released fonts stay open, a few of
// them, for the next font that asks for the same face (the scenes make the same fonts on every
// visit, and fonts made ahead leave theirs here).
//
// Any thread may take and keep faces. A face taken from here belongs to the taker alone (the back end
// lets one thread at a time use a face); the back end itself serialises opening and closing.
#include <string>

#include "platform/core/core_parts.h"

namespace platform::detail {

// How a face was opened: its file, the game's size asked for, emboldened or not, its outline.
struct FaceKey {
    std::string path;
    int size = 0;
    bool embolden = false;
    int outline = 0;
    bool operator==(const FaceKey&) const = default;
};

// The face as `key` asks: a kept one, or opened now. nullptr if the file does not open.
BackendFace* TakeFace(const FaceKey& key);
// Keeps `face` (taken as `key`) for a later TakeFace; beyond a few, the oldest kept face closes.
// A null face is ignored.
void KeepFace(FaceKey key, BackendFace* face);
// Closes every kept face.
void CloseKeptFaces();

}  // namespace platform::detail
