#include "platform/core/kept_faces.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::detail {
namespace {

// Enough for every face the scenes use at once (the play scene three, the sound room three).
constexpr std::size_t kKeptFaces = 8;

// Held over the kept faces only: faces open and close outside it (the back end has its own lock).
std::mutex& KeptMutex() {
    static std::mutex mutex;
    return mutex;
}

std::list<std::pair<FaceKey, BackendFace*>>& Kept() {
    static std::list<std::pair<FaceKey, BackendFace*>> kept;  // most recently kept first
    return kept;
}

}  // namespace

BackendFace* TakeFace(const FaceKey& key) {
    {
        std::lock_guard lock(KeptMutex());
        auto& kept = Kept();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->first == key) {
                BackendFace* face = it->second;
                kept.erase(it);
                return face;
            }
        }
    }
    return OpenFace(key.path, key.size, key.embolden, key.outline);
}

void KeepFace(FaceKey key, BackendFace* face) {
    if (face == nullptr) return;
    std::vector<BackendFace*> closing;
    {
        std::lock_guard lock(KeptMutex());
        auto& kept = Kept();
        kept.emplace_front(std::move(key), face);
        while (kept.size() > kKeptFaces) {
            closing.push_back(kept.back().second);
            kept.pop_back();
        }
    }
    for (BackendFace* old : closing) CloseFace(old);
}

void CloseKeptFaces() {
    std::vector<BackendFace*> closing;
    {
        std::lock_guard lock(KeptMutex());
        for (auto& [key, face] : Kept()) closing.push_back(face);
        Kept().clear();
    }
    for (BackendFace* face : closing) CloseFace(face);
}

}  // namespace platform::detail
