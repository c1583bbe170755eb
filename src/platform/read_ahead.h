#pragma once
// Files read ahead in the background. What a scene loads as it starts (movies, sounds' headers) is
// read for every file of its kind once the first frame is shown; a load takes what was read,
// finishing the reading right there when the background has not got to it yet (a job runs exactly
// once, so nothing shown or heard depends on timing), and queues a new reading for the next load,
// since the file may change between visits. Game thread only; the readings run wherever jobs run.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/jobs/background_jobs.h"

namespace platform::detail {

template <typename Result>
class ReadAheadStore {
  public:
    using Reader = std::function<Result(const std::string& path)>;
    // `what` names the kind of reading for a job that throws ("reading a movie ahead").
    ReadAheadStore(Reader reader, std::string what) : reader_(std::move(reader)), what_(std::move(what)) {}

    // Queues a reading of each path not read ahead yet.
    void Prefetch(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            if (!path.empty() && byPath_.count(path) == 0) byPath_.emplace(path, Queue(path));
        }
    }

    // What was read ahead of `path` (nullopt when it never was), read again ahead for next time.
    std::optional<Result> Take(const std::string& path) {
        auto it = byPath_.find(path);
        if (it == byPath_.end()) return std::nullopt;
        Reading reading = std::move(it->second);
        reading.job->Finish();
        it->second = Queue(path);
        return std::move(*reading.result);
    }

    // Stops reading `path` ahead.
    void Drop(const std::string& path) { byPath_.erase(path); }
    // Forgets every reading (shutdown, after the background work has stopped).
    void Clear() { byPath_.clear(); }

  private:
    struct Reading {
        std::shared_ptr<BackgroundJob> job;
        // Filled in by the job; shared with it, so a reading dropped before its turn costs nothing.
        std::shared_ptr<Result> result;
    };

    Reading Queue(const std::string& path) {
        Reading reading;
        reading.result = std::make_shared<Result>();
        reading.job = std::make_shared<BackgroundJob>(
            [result = reading.result, reader = reader_, path] { *result = reader(path); },
            what_ + " " + path);
        RunInBackground(reading.job);
        return reading;
    }

    Reader reader_;
    std::string what_;
    std::map<std::string, Reading> byPath_;
};

}  // namespace platform::detail
