#include "platform/sdl/picture_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

namespace platform::detail {
namespace {

class DecodedFile final : public PictureFile {
  public:
    explicit DecodedFile(raster::Picture picture) : picture_(std::move(picture)) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    const raster::Picture* Get() override { return &picture_; }

  private:
    raster::Picture picture_;
};

}  // namespace

raster::Picture DecodePictureFile(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * argb->w,
                    static_cast<const Uint8*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
    const int w = argb->w, h = argb->h;
    SDL_FreeSurface(argb);
    return raster::Picture(w, h, std::move(pixels));
}

std::shared_ptr<PictureFile> OpenPictureFile(const std::string& path) {
    raster::Picture picture = DecodePictureFile(path);
    if (picture.Width() == 0) return nullptr;
    return std::make_shared<DecodedFile>(std::move(picture));
}

}  // namespace platform::detail
