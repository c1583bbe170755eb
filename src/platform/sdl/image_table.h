#pragma once
// The images behind image handles. A picture file is decoded once into one texture (a "sheet") that
// every image cut from it shares; a movie image owns its decoder and a streaming texture.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/handle_table.h"
#include "platform/movie/gif_movie.h"

namespace platform::detail {

struct Sheet {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::string file;     // as the game named it, for the trace
    bool opaque = false;  // no pixel is see-through: "transparent" drawing may copy it plainly
    ~Sheet() {
        if (texture) SDL_DestroyTexture(texture);
    }
};

struct Image {
    std::shared_ptr<Sheet> sheet;
    SDL_Rect source{};
    int tile = -1;  // index within its file, -1 for a whole image
    std::unique_ptr<movie::GifMovie> movie;
    std::uint64_t uploadedVersion = ~std::uint64_t{0};
};

HandleTable<Image>& Images();

}  // namespace platform::detail
