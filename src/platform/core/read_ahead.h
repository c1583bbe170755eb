#pragma once
// Files read ahead in the background. What a scene loads as it starts (movies, sounds' headers) is
// read for every file of its kind once the first frame is shown; a load takes what was read,
// finishing the reading right there when the background has not got to it yet (a job runs exactly
// once, so nothing shown or heard depends on timing), and queues a new reading for the next load.
// A file changed since it was read ahead (its size or time of writing differ) is read again at the
// load instead: a player may swap a game file while the game runs. Game thread only; the readings
// run wherever jobs run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/core_parts.h"
#include "platform/harness/file_names.h"
#include "platform/jobs/background_jobs.h"

namespace platform::detail {

template <typename Result>
class ReadAheadStore {
  public:
    using Reader = std::function<Result(const std::string& path)>;
    // `what` names the kind of reading for a job that throws ("reading ahead").
    ReadAheadStore(Reader reader, std::string what) : reader_(std::move(reader)), what_(std::move(what)) {}

    // Queues a reading of every data file of `folder` whose name ends in `extension`, the first time
    // it is called after the start or a Clear.
    void ReadDataFilesAhead(const std::string& folder, const std::string& extension) {
        if (readAhead_) return;
        readAhead_ = true;
        for (const std::string& name : DataFilesIn(folder, extension)) {
            const std::string path = ResolveDataPath(name.c_str());
            if (!path.empty() && byPath_.count(path) == 0) byPath_.emplace(path, Queue(path));
        }
    }

    // What was read ahead of `path`, read again ahead for next time; nullopt when it never was, or
    // when the file has changed since (the caller reads it now).
    std::optional<Result> Take(const std::string& path) {
        auto it = byPath_.find(path);
        if (it == byPath_.end()) return std::nullopt;
        Reading reading = std::move(it->second);
        reading.job->Finish();
        it->second = Queue(path);
        if (!(reading.result->stamp == StampOf(path))) return std::nullopt;
        return std::move(reading.result->value);
    }

    // Stops reading `path` ahead.
    void Drop(const std::string& path) { byPath_.erase(path); }
    // Forgets every reading (shutdown, after the background work has stopped).
    void Clear() {
        byPath_.clear();
        readAhead_ = false;
    }

  private:
    // The file as it was when read: a change of either shows a swapped or rewritten file.
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path) {
        std::error_code error;
        Stamp stamp;
        const std::filesystem::path file = FilePath(path);
        stamp.size = std::filesystem::file_size(file, error);
        if (error) return {};
        stamp.written = std::filesystem::last_write_time(file, error);
        return error ? Stamp{} : stamp;
    }

    struct Stamped {
        Stamp stamp;  // taken before the reading, so that a change during it shows too
        Result value{};
    };
    struct Reading {
        std::shared_ptr<BackgroundJob> job;
        // Filled in by the job; shared with it, so a reading dropped before its turn costs nothing.
        std::shared_ptr<Stamped> result;
    };

    Reading Queue(const std::string& path) {
        Reading reading;
        reading.result = std::make_shared<Stamped>();
        reading.job = std::make_shared<BackgroundJob>(
            [result = reading.result, reader = reader_, path] {
                result->stamp = StampOf(path);
                result->value = reader(path);
            },
            what_ + " " + path);
        RunInBackground(reading.job);
        return reading;
    }

    Reader reader_;
    std::string what_;
    std::map<std::string, Reading> byPath_;
    bool readAhead_ = false;
};

}  // namespace platform::detail
