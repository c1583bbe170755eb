#pragma once
// The verification workers: each claims the oldest pending run (a lease in the database, so a worker
// killed mid-run loses nothing: the run is claimed again when the lease runs out), plays it again in
// a child process, and writes the verdict only while its claim holds.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scores/api.h"
#include "scores/verifier_process.h"

namespace scores {

struct VerifierPoolConfig {
    std::string database;
    int workers = 1;
    VerifierConfig verifier;
    int leaseSeconds = 30;  // renewed every third of it while a run plays
    int maxAttempts = 3;    // claims that never finished (a verifier killed each time) before a refusal
};

class VerifierPool {
  public:
    VerifierPool(VerifierPoolConfig config, Metrics& metrics);
    ~VerifierPool();
    void Start();
    // A run was submitted in this process: a waiting worker looks at once.
    void Wake();
    // Stops claiming; a run being played is stopped and given back.
    void Stop();

  private:
    void Work(int index);

    VerifierPoolConfig config_;
    Metrics& metrics_;
    std::atomic<bool> stop_{false};
    // SQLite has one writer at a time, and its waiters poll with growing sleeps: the workers of one
    // process take their turn at it one at a time, so that a verifier busy claiming and finishing
    // runs (each a write) does not crowd out the submissions. PostgreSQL's rows lock apart.
    std::mutex writes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace scores
