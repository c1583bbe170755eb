#include "scene/base_scene.h"

#include <cstring>
#include <new>

#include "platform/graphics.h"

CBaseScene::CBaseScene(ISceneChanger* changer) : backImage(0), sceneChanger(changer) {}

CBaseScene::~CBaseScene() {
    platform::ReleaseHandle(backImage);
}

void CBaseScene::Draw() {
    platform::DrawImage(0, 0, backImage, false);
}

void* CBaseScene::operator new(std::size_t size) {
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
}

void CBaseScene::operator delete(void* p) {
    ::operator delete(p);
}
