#include "scores/verifiers.h"

#include <chrono>
#include <cstdio>

#include "scores/secrets.h"

namespace scores {

VerifierPool::VerifierPool(VerifierPoolConfig config, Metrics& metrics)
    : config_(std::move(config)), metrics_(metrics) {
    if (config_.leaseSeconds <= 0) config_.leaseSeconds = 30;
}

VerifierPool::~VerifierPool() {
    Stop();
}

void VerifierPool::Start() {
    for (int i = 0; i < config_.workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

void VerifierPool::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

void VerifierPool::Stop() {
    stop_ = true;
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void VerifierPool::Work(int index) {
    std::unique_ptr<Connection> db;
    int idleMs = 50;
    const bool oneWriter = !IsPostgresUri(config_.database);
    const auto writing = [&] {
        return oneWriter ? std::unique_lock(writes_) : std::unique_lock<std::mutex>();
    };
    while (!stop_) {
        try {
            if (!db) db = Connect(config_.database);
            Store store(*db);
            const std::string claim = RandomToken(16);
            const std::int64_t now = NowMs();
            const std::optional<Job> job = [&] {
                const auto turn = writing();
                return store.Claim(claim, now, now + std::int64_t{config_.leaseSeconds} * 1000);
            }();
            if (!job) {
                // Nothing to do: wait for a submission here, or look again soon (other processes).
                std::unique_lock lock(mutex_);
                const std::uint64_t seen = wakes_;
                wake_.wait_for(lock, std::chrono::milliseconds(idleMs),
                               [&] { return stop_ || wakes_ != seen; });
                idleMs = std::min(idleMs * 2, 500);
                continue;
            }
            idleMs = 50;
            if (job->attempts > config_.maxAttempts) {
                const auto turn = writing();
                store.Finish(job->run, claim, "refused",
                             "the re-play was interrupted " + std::to_string(job->attempts - 1) + " times", 0,
                             0, "", NowMs(), 0);
                continue;
            }
            const auto started = std::chrono::steady_clock::now();
            // The lease is renewed while the run plays: a verifier that dies stops renewing, and its
            // run is free again within one lease.
            auto lastRenew = std::chrono::steady_clock::now();
            const auto renew = [&] {
                const auto t = std::chrono::steady_clock::now();
                if (t - lastRenew < std::chrono::seconds(config_.leaseSeconds) / 3) return;
                lastRenew = t;
                try {
                    const auto turn = writing();
                    store.Renew(job->run, claim, NowMs() + std::int64_t{config_.leaseSeconds} * 1000);
                } catch (const DatabaseError& e) {
                    std::fprintf(stderr, "pelmark-scores: verifier %d: cannot renew run %lld: %s\n", index,
                                 static_cast<long long>(job->run), e.what());
                }
            };
            const Verdict verdict = VerifyInChild(job->replay, config_.verifier, &stop_, renew);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (verdict.interrupted) {
                {
                    const auto turn = writing();
                    store.Release(job->run, claim);
                }
                if (!stop_) {
                    std::fprintf(stderr, "pelmark-scores: verifier %d: run %lld given back: %s\n", index,
                                 static_cast<long long>(job->run), verdict.outcome.reason.c_str());
                    std::this_thread::sleep_for(std::chrono::seconds(1));  // the program may come back
                }
                continue;
            }
            metrics_.Verified(seconds);
            const Outcome& o = verdict.outcome;
            const GameResult best = o.Best();
            const bool finished = [&] {
                const auto turn = writing();
                return store.Finish(job->run, claim, o.ok ? "verified" : "refused", o.ok ? "" : o.reason,
                                    best.cleared, best.passes, o.GamesText(), NowMs(),
                                    static_cast<std::int64_t>(seconds * 1000));
            }();
            if (finished) metrics_.boardGeneration += 1;
            std::fprintf(stderr, "pelmark-scores: run %lld %s%s%s (%d cleared, %lld passes, %.2f s)%s\n",
                         static_cast<long long>(job->run), o.ok ? "verified" : "refused", o.ok ? "" : ": ",
                         o.ok ? "" : o.reason.c_str(), best.cleared, static_cast<long long>(best.passes),
                         seconds, finished ? "" : " - its claim was lost, another verifier has it");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pelmark-scores: verifier %d: %s\n", index, e.what());
            db.reset();
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_.load(); });
        }
    }
}

}  // namespace scores
