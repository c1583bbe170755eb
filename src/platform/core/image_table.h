#pragma once
// The images behind image handles. A picture file is decoded once into a picture (a "sheet") that
// every image cut from it shares; a movie image owns its decoder and shows its current picture.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/core/handle_table.h"
#include "platform/core/picture_file.h"
#include "platform/movie/gif_movie.h"
#include "platform/raster/canvas.h"
#include "platform/raster/picture.h"

namespace platform::detail {

struct Sheet {
    std::shared_ptr<PictureFile> picture;  // nullptr for a movie
    int width = 0, height = 0;
    std::string file;  // as the game named it, for the trace

    // Smooth copies of parts of the sheet at the sizes they are drawn, by (x, y, w, h, new w, new h).
    using ScaledKey = std::tuple<int, int, int, int, int, int>;
    std::map<ScaledKey, raster::Picture> scaled;
    std::size_t scaledBytes = 0;
};

struct Image {
    std::shared_ptr<Sheet> sheet;
    raster::IntRect source{};
    int tile = -1;  // index within its file, -1 for a whole image
    std::unique_ptr<movie::GifMovie> movie;
    // A movie whose file had not come when it was loaded: opened where it is first used.
    bool moviePending = false;
    // Whether the movie's picture of version `solidVersion` has alpha 255 throughout, once asked.
    bool solidKnown = false;
    bool solid = false;
    std::uint64_t solidVersion = 0;
    // The stamp of the movie's picture of version `stampVersion` (raster::PixelView::stamp): new for
    // every picture it shows, so that a canvas never takes one for another.
    std::uint64_t stamp = 0;
    std::uint64_t stampVersion = 0;
};

HandleTable<Image>& Images();

// The image behind a handle, ready to be drawn or played: a movie whose file had not come when it
// was loaded is opened now, waiting for its file if need be. nullptr for no such image.
Image* UsedImage(Handle handle);

}  // namespace platform::detail
