// The page has no threads: queued jobs wait for the game thread's idle time between frames
// (RunQueuedJobHere), or for whoever needs their result first.
#include "platform/jobs/background_jobs.h"
#include "platform/jobs/job_queue.h"

namespace platform::detail {
namespace {

JobQueue& TheQueue() {
    static JobQueue queue;
    return queue;
}

}  // namespace

void RunInBackground(std::shared_ptr<BackgroundJob> job) {
    if (!job) return;
    TheQueue().Push(std::move(job));
}

bool RunQueuedJobHere(IdleGap gap) {
    std::shared_ptr<BackgroundJob> job =
        gap == IdleGap::Long ? TheQueue().Take(kLargestIdleJob) : TheQueue().Take(kIdlePiece, true);
    if (!job) return false;
    job->RunIfWaiting();
    return true;
}

// No worker thread ever ends here.
void SetBackgroundThreadExitHook(void (*)()) {}

void StopBackgroundWork() {
    TheQueue().Clear();
}

}  // namespace platform::detail
