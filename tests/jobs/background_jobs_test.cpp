// Background jobs: each runs exactly once, on the worker or on whoever needs it first.
#include "platform/jobs/background_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/jobs/job_queue.h"

namespace {

using platform::detail::BackgroundJob;
using platform::detail::RunInBackground;
using platform::detail::StopBackgroundWork;

// A gate the test opens; a job can wait at it.
struct Gate {
    std::atomic<bool> open{false};
    void Wait() const {
        while (!open.load()) std::this_thread::yield();
    }
};

// Waits for `condition` without judging how long it took; the limit only stops a hang.
template <typename F>
bool Eventually(F condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(BackgroundJobs, EachJobRunsOnceWhoeverGetsItFirst) {
    constexpr int kJobs = 2000;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<std::shared_ptr<BackgroundJob>> jobs;
    for (int i = 0; i < kJobs; ++i) {
        jobs.push_back(std::make_shared<BackgroundJob>([&runs, i] {
            // A little work so the worker and the test thread meet on some jobs.
            volatile int sink = 0;
            for (int k = 0; k < 200; ++k) sink = sink + k;
            runs[i].fetch_add(1);
        }));
        RunInBackground(jobs.back());
    }
    std::vector<int> order(kJobs);
    for (int i = 0; i < kJobs; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (int i : order) {
        jobs[i]->Finish();
        ASSERT_TRUE(jobs[i]->Done());
        ASSERT_EQ(runs[i].load(), 1) << "job " << i << " right after Finish";
    }
    // Whatever the worker still holds it finds done.
    StopBackgroundWork();
    for (int i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
}

TEST(BackgroundJobs, FinishWaitsForTheJobTheWorkerIsRunning) {
    Gate gate;
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    auto job = std::make_shared<BackgroundJob>([&] {
        ranOn = std::this_thread::get_id();
        started = true;
        gate.Wait();
        finished = true;
        runs.fetch_add(1);
    });
    RunInBackground(job);
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    EXPECT_FALSE(job->Done());

    std::atomic<bool> finishReturned{false};
    bool finishedWhenReturned = false;
    std::thread waiter([&] {
        job->Finish();
        finishedWhenReturned = finished.load();
        finishReturned = true;
    });
    // Give the waiter a chance to be waiting before the work ends (not a check: either order must hold).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finishReturned.load());
    gate.open = true;
    waiter.join();
    EXPECT_TRUE(finishedWhenReturned);
    EXPECT_TRUE(job->Done());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(BackgroundJobs, ManyThreadsFinishingOneJobRunItOnce) {
    std::atomic<int> runs{0};
    auto job = std::make_shared<BackgroundJob>([&] { runs.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            job->Finish();
            EXPECT_TRUE(job->Done());
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(BackgroundJobs, StoppingDropsQueuedJobsButFinishStillRunsThem) {
    Gate gate;
    std::atomic<bool> started{false};
    auto blocker = std::make_shared<BackgroundJob>([&] {
        started = true;
        gate.Wait();
    });
    RunInBackground(blocker);
    constexpr int kJobs = 50;
    std::vector<std::atomic<int>> runs(kJobs);
    std::vector<std::shared_ptr<BackgroundJob>> jobs;
    for (int i = 0; i < kJobs; ++i) {
        jobs.push_back(std::make_shared<BackgroundJob>([&runs, i] { runs[i].fetch_add(1); }));
        RunInBackground(jobs.back());
    }
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    // Stop lets the job in hand end: open the gate from elsewhere once Stop is likely waiting.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open = true;
    });
    StopBackgroundWork();
    opener.join();
    EXPECT_TRUE(blocker->Done());
    for (int i = 0; i < kJobs; ++i) {
        jobs[i]->Finish();
        EXPECT_EQ(runs[i].load(), 1) << "job " << i;
    }

    // Queued after the stop, a job runs on a fresh worker without anyone asking for it.
    std::atomic<std::thread::id> ranOn{};
    auto later = std::make_shared<BackgroundJob>([&] { ranOn = std::this_thread::get_id(); });
    RunInBackground(later);
    ASSERT_TRUE(Eventually([&] { return later->Done(); }));
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());
    StopBackgroundWork();
    StopBackgroundWork();  // stopping twice is harmless
}

TEST(BackgroundJobs, AJobNobodyQueuedRunsOnTheThreadThatFinishesIt) {
    std::thread::id ranOn;
    int runs = 0;
    BackgroundJob job([&] {
        ranOn = std::this_thread::get_id();
        ++runs;
    });
    EXPECT_FALSE(job.Done());
    job.Finish();
    job.Finish();
    job.RunIfWaiting();
    EXPECT_TRUE(job.Done());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    RunInBackground(nullptr);  // nothing to queue, nothing happens
}

TEST(BackgroundJobs, AJobThatThrowsIsSaidOnceAndLetsItsWaitersGo) {
    struct Case {
        std::function<void()> work;
        const char* said;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("out of memory"); },
         "pelmark: decoding pic/big.png failed: out of memory\n"},
        {[] { throw 7; }, "pelmark: decoding pic/big.png failed\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        auto job = std::make_shared<BackgroundJob>(c.work, "decoding pic/big.png");
        RunInBackground(job);
        job->Finish();
        job->Finish();
        job->RunIfWaiting();
        StopBackgroundWork();
        EXPECT_TRUE(job->Done());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
}

// What the game thread takes into a gap between frames: a long gap takes the first job up to a
// large picture's size; a short one only the pieces cut small, which name their size, passing over
// larger jobs and those of unknown size (which may be anything), without losing them.
TEST(BackgroundJobs, AShortGapBetweenFramesTakesOnlyPiecesCutSmall) {
    using platform::detail::JobQueue;
    using platform::detail::kIdlePiece;
    using platform::detail::kLargestIdleJob;
    auto job = [](long long pixels) { return std::make_shared<BackgroundJob>([] {}, "a job", pixels); };
    const auto unknown = job(0), picture = job(kLargestIdleJob), piece = job(kIdlePiece),
               huge = job(kLargestIdleJob + 1);

    JobQueue queue;
    for (const auto& j : {unknown, picture, huge, piece}) queue.Push(j);
    EXPECT_EQ(queue.Take(kIdlePiece, true), piece);
    EXPECT_EQ(queue.Take(kIdlePiece, true), nullptr);
    EXPECT_EQ(queue.Take(kLargestIdleJob), unknown);
    EXPECT_EQ(queue.Take(kLargestIdleJob), picture);
    EXPECT_EQ(queue.Take(kLargestIdleJob), nullptr) << "larger ones stay for whoever needs them";
    EXPECT_FALSE(queue.Empty());
}

}  // namespace
