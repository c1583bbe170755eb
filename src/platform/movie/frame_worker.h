#pragma once
// The thread of a movie's own that decodes its next picture while the current one shows. The page
// has no threads: there every movie decodes its pictures inside Tick() (threads/frame_worker.cpp,
// web/frame_worker.cpp).
#include <functional>
#include <memory>

#include "platform/movie/gif_frames.h"

namespace platform::movie {

enum class FrameJob { Next, Restart };

class FrameWorker {
  public:
    using Work = std::function<GifFrames::Decoded(FrameJob job)>;
    // Lets the job in hand finish (the movie cancels it first), then ends the thread.
    virtual ~FrameWorker() = default;
    // Hands `job` to the thread. Only one job is ever in flight: Wait comes before the next Post.
    virtual void Post(FrameJob job) = 0;
    // What the job posted answered, once it is done.
    virtual GifFrames::Decoded Wait() = 0;
};

// A thread doing `work` for every job posted, or nullptr when there is no thread to be had: the
// movie then decodes on the game thread.
std::unique_ptr<FrameWorker> StartFrameWorker(FrameWorker::Work work);

}  // namespace platform::movie
