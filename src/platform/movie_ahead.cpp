#include "platform/movie_ahead.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/internal.h"
#include "platform/jobs/background_jobs.h"

namespace platform::detail {
namespace {

struct ReadAhead {
    std::shared_ptr<BackgroundJob> job;
    // Filled in by the job; shared with it, so a reading dropped before its turn costs nothing.
    std::shared_ptr<std::unique_ptr<movie::GifStart>> start;
};

struct Store {
    std::map<std::string, ReadAhead> byPath;
    bool prefetched = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

ReadAhead QueueReading(const std::string& path) {
    ReadAhead ahead;
    ahead.start = std::make_shared<std::unique_ptr<movie::GifStart>>();
    ahead.job = std::make_shared<BackgroundJob>(
        [start = ahead.start, path] { *start = movie::GifStart::Read(path); });
    RunInBackground(ahead.job);
    return ahead;
}

}  // namespace

void PrefetchMovies() {
    Store& store = TheStore();
    if (store.prefetched) return;
    store.prefetched = true;
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& dir : DataDirectories()) {
        std::error_code error;
        const fs::path folder = fs::path(dir.empty() ? "." : dir) / "pic";
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gif") == 0) names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) {
        const std::string path = ResolveDataPath(("pic/" + name).c_str());
        if (!path.empty() && store.byPath.count(path) == 0) store.byPath[path] = QueueReading(path);
    }
}

std::unique_ptr<movie::GifMovie> OpenMovie(const std::string& path) {
    Store& store = TheStore();
    auto it = store.byPath.find(path);
    if (it == store.byPath.end()) return movie::GifMovie::Open(path);
    ReadAhead ahead = std::move(it->second);
    ahead.job->Finish();
    std::unique_ptr<movie::GifStart> start = std::move(*ahead.start);
    if (!start) {
        // Unreadable when it was read ahead: it is read again now, as without reading ahead.
        store.byPath.erase(it);
        return movie::GifMovie::Open(path);
    }
    it->second = QueueReading(path);
    return movie::GifMovie::Open(std::move(start));
}

void ForgetMovies() {
    Store& store = TheStore();
    store.byPath.clear();
    store.prefetched = false;
}

}  // namespace platform::detail
