/*
 * Reads the GIFs of the pic folder up to their first pictures before they are asked for, so that
 * opening one later is cheap. OpenMovie() builds the movie from the reading stored under its path
 * and otherwise reads the file on the spot. All three functions share the one store, and its flag
 * lets prefetching run once until ForgetMovies() clears it.
 */
#include "platform/movie_ahead.h"

#include "platform/internal.h"
#include "platform/read_ahead.h"

namespace platform::detail {
namespace {

using MovieStart = std::unique_ptr<movie::GifStart>;

struct Store {
    ReadAheadStore<MovieStart> readings{[](const std::string& path) { return movie::GifStart::Read(path); },
                                        "reading ahead"};
    bool prefetched = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void PrefetchMovies() {
    Store& store = TheStore();
    if (store.prefetched) return;
    store.prefetched = true;
    std::vector<std::string> paths;
    for (const std::string& name : DataFilesIn("pic", ".gif")) paths.push_back(ResolveDataPath(name.c_str()));
    store.readings.Prefetch(paths);
}

std::unique_ptr<movie::GifMovie> OpenMovie(const std::string& path) {
    Store& store = TheStore();
    std::optional<MovieStart> start = store.readings.Take(path);
    if (!start) return movie::GifMovie::Open(path);
    if (!*start) {
        // Unreadable when it was read ahead: it is read again now, as without reading ahead.
        store.readings.Drop(path);
        return movie::GifMovie::Open(path);
    }
    return movie::GifMovie::Open(std::move(*start));
}

void ForgetMovies() {
    Store& store = TheStore();
    store.readings.Clear();
    // Left set, this would make the next PrefetchMovies() return without reading anything.
    store.prefetched = false;
}

}  // namespace platform::detail
