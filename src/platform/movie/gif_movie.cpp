// Placeholder until the decoder lands: no movie opens.
#include "platform/movie/gif_movie.h"

namespace platform::movie {
std::unique_ptr<GifMovie> GifMovie::Open(const std::string&) { return nullptr; }
}  // namespace platform::movie
