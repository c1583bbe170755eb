/*
 * Keeps one store of partly read GIFs, keyed by path and shared by the functions here.
 * ReadMoviesAhead queues the reading, OpenMovie takes a start and completes it into a movie, and
 * ForgetMovies empties the store.
 */
#include "platform/core/movie_ahead.h"

#include "platform/core/core_parts.h"
#include "platform/core/read_ahead.h"

namespace platform::detail {
namespace {

using MovieStart = std::unique_ptr<movie::GifStart>;

ReadAheadStore<MovieStart>& Readings() {
    static ReadAheadStore<MovieStart> readings{
        [](const std::string& path) { return movie::GifStart::Read(path); }, "reading ahead"};
    return readings;
}

}  // namespace

void ReadMoviesAhead() {
    Readings().ReadDataFilesAhead("pic", ".gif");
}

std::unique_ptr<movie::GifMovie> OpenMovie(const std::string& path) {
    std::optional<MovieStart> start = Readings().Take(path);
    // An empty optional means the store has nothing for this path; a null start inside it means
    // the reading failed.
    if (!start) return movie::GifMovie::Open(path);
    if (!*start) {
        // Unreadable when it was read ahead: it is read again now, as without reading ahead.
        Readings().Drop(path);
        return movie::GifMovie::Open(path);
    }
    return movie::GifMovie::Open(std::move(*start));
}

void ForgetMovies() {
    Readings().Clear();
}

}  // namespace platform::detail
