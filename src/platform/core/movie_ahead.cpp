#include "platform/core/movie_ahead.h"

#include <map>
#include <string>

#include "platform/core/core_parts.h"
#include "platform/core/read_ahead.h"

namespace platform::detail {
namespace {

using MovieStart = std::unique_ptr<movie::GifStart>;

// A run of only what the rules read: each movie's timing, read once a run (until the shutdown).
std::map<std::string, std::shared_ptr<const movie::GifTiming>>& Timings() {
    static std::map<std::string, std::shared_ptr<const movie::GifTiming>> timings;
    return timings;
}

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
    if (RulesOnly()) {
        // Only the frames' timing, read once a file and run.
        auto it = Timings().find(path);
        if (it == Timings().end()) it = Timings().emplace(path, movie::ReadGifTiming(path)).first;
        return movie::GifMovie::OpenTimed(it->second);
    }
    std::optional<MovieStart> start = Readings().Take(path);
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
    Timings().clear();
}

}  // namespace platform::detail
