#pragma once
// Movies read ahead. Opening a GIF movie reads its file up to the first picture and decodes that
// picture: several milliseconds, too much for the frame in which a scene starts. Once the first
// frame is shown, every "pic/*.gif" of the data directories is read that far in the background;
// opening one takes what was read (finishing the reading right there if the background has not
// got to it yet, so what is shown never depends on timing) and reads ahead again for the next time.
#include <memory>
#include <string>

#include "platform/movie/gif_movie.h"

namespace platform::detail {

// Queues the reading ahead of every movie of the data directories (once; later calls do nothing).
void ReadMoviesAhead();

// The movie in `path` (a resolved data path), as GifMovie::Open would give it; nullptr when the
// file is missing or not a readable GIF.
std::unique_ptr<movie::GifMovie> OpenMovie(const std::string& path);

// Forgets what was read ahead (shutdown, after the background work has stopped).
void ForgetMovies();

}  // namespace platform::detail
