#include "platform/core/movie_ahead.h"

#include <map>
#include <string>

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
    if (RulesOnly()) {
        // Only the frames' timing, read once a file: the files do not change during the run.
        static std::map<std::string, std::shared_ptr<const movie::GifTiming>> timings;
        auto it = timings.find(path);
        if (it == timings.end()) it = timings.emplace(path, movie::ReadGifTiming(path)).first;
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
}

}  // namespace platform::detail
