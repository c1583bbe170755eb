#include "platform/core/movie_ahead.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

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

// As a damaged picture is: one word a file and reason, however often the game loads it.
void WarnMovieOnce(const std::string& path, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> warned;
    std::lock_guard lock(mutex);
    if (warned.emplace(path, why).second)
        std::fprintf(stderr, "pelmark: movie %s: %s; it is not shown\n", path.c_str(), why.c_str());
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
        std::unique_ptr<movie::GifMovie> timed = movie::GifMovie::OpenTimed(it->second);
        if (!timed) WarnMovieOnce(path, "not a GIF movie that can be read");
        return timed;
    }
    std::optional<MovieStart> start = Readings().Take(path);
    if (start && *start) return movie::GifMovie::Open(std::move(*start));
    // Not read ahead, or unreadable when it was: it is read now, as without reading ahead.
    if (start) Readings().Drop(path);
    std::string trouble;
    MovieStart now = movie::GifStart::Read(path, &trouble);
    if (!now) {
        WarnMovieOnce(path, trouble.c_str());
        return nullptr;
    }
    return movie::GifMovie::Open(std::move(now));
}

void ForgetMovies() {
    Readings().Clear();
    Timings().clear();
}

}  // namespace platform::detail
