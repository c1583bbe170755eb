#include "platform/sdl/open_faces.h"

#include <cmath>
#include <cstddef>
#include <list>
#include <mutex>
#include <utility>

namespace platform::detail {
namespace {

// Enough for every face the scenes use at once (the play scene three, the sound room three).
constexpr std::size_t kKeptFaces = 8;

// Held by every TTF_OpenFont and TTF_CloseFont, and over the kept faces.
std::mutex& FacesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::list<std::pair<FaceKey, TTF_Font*>>& Kept() {
    static std::list<std::pair<FaceKey, TTF_Font*>> kept;  // most recently kept first
    return kept;
}

// The game's size is the height of a line of text in pixels; fonts differ in how much of the
// em square their line takes, so the point size is corrected to make the line that tall.
TTF_Font* OpenSized(const std::string& path, int size) {
    TTF_Font* face = nullptr;
    {
        std::lock_guard lock(FacesMutex());
        face = TTF_OpenFont(path.c_str(), size);
    }
    if (face == nullptr) return nullptr;
    const int height = TTF_FontHeight(face);
    if (height > 0 && height != size) {
        const int corrected = static_cast<int>(std::lround(static_cast<double>(size) * size / height));
        if (corrected > 0) TTF_SetFontSize(face, corrected);
    }
    return face;
}

}  // namespace

TTF_Font* TakeFace(const FaceKey& key) {
    {
        std::lock_guard lock(FacesMutex());
        auto& kept = Kept();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->first == key) {
                TTF_Font* face = it->second;
                kept.erase(it);
                return face;
            }
        }
    }
    TTF_Font* face = OpenSized(key.path, key.size);
    if (face == nullptr) return nullptr;
    TTF_SetFontStyle(face, key.style);
    if (key.outline != 0) TTF_SetFontOutline(face, key.outline);
    return face;
}

void KeepFace(FaceKey key, TTF_Font* face) {
    if (face == nullptr) return;
    std::lock_guard lock(FacesMutex());
    auto& kept = Kept();
    kept.emplace_front(std::move(key), face);
    while (kept.size() > kKeptFaces) {
        TTF_CloseFont(kept.back().second);
        kept.pop_back();
    }
}

void CloseKeptFaces() {
    std::lock_guard lock(FacesMutex());
    for (auto& [key, face] : Kept()) TTF_CloseFont(face);
    Kept().clear();
}

}  // namespace platform::detail
