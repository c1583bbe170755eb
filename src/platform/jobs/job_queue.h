#pragma once
// The jobs queued and not yet taken, shared by every system's way of running them.
#include <deque>
#include <memory>
#include <utility>

#include "platform/jobs/background_jobs.h"

namespace platform::detail {

// Jobs not yet taken, in the order queued. The worker takes from the front; so does the game
// thread in its idle time.
class JobQueue {
  public:
    void Push(std::shared_ptr<BackgroundJob> job) { queue_.push_back(std::move(job)); }
    // The first job not larger than `largest`; larger ones stay for the worker (or for whoever
    // needs their result first). `sizedOnly` leaves the jobs of unknown size too.
    std::shared_ptr<BackgroundJob> Take(long long largest, bool sizedOnly = false) {
        for (auto it = queue_.begin(); it != queue_.end();) {
            if ((*it)->Done()) {  // finished by whoever needed it first
                it = queue_.erase(it);
                continue;
            }
            if ((*it)->Pixels() > largest || (sizedOnly && (*it)->Pixels() <= 0)) {
                ++it;
                continue;
            }
            std::shared_ptr<BackgroundJob> job = std::move(*it);
            queue_.erase(it);
            return job;
        }
        return nullptr;
    }
    bool Empty() const { return queue_.empty(); }
    void Clear() { queue_.clear(); }

  private:
    std::deque<std::shared_ptr<BackgroundJob>> queue_;
};

}  // namespace platform::detail
