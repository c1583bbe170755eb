#pragma once
// What decodes a movie's next picture while the current one shows: a thread of the movie's own
// (platform/ports/shared/threads/frame_worker.cpp), or, in the page, which has no threads, the game
// thread's idle time between frames, a few rows at a time (platform/ports/web/frame_worker.cpp).
#include <functional>
#include <memory>
#include <optional>

#include "platform/movie/gif_frames.h"

namespace platform::movie {

enum class FrameJob { Next, Restart };

class FrameWorker {
  public:
    using Work = std::function<GifFrames::Decoded(FrameJob job)>;
    // The same job done in pieces: about `pixels` more of the picture a call (at least a row), the
    // answer once done.
    using Slice = std::function<std::optional<GifFrames::Decoded>(FrameJob job, long long pixels)>;
    // How much of the job in hand is still to do, in pixels (about).
    using Left = std::function<long long()>;
    // Lets the job in hand finish (the movie cancels it first), then ends the thread.
    virtual ~FrameWorker() = default;
    // Hands `job` to the thread. Only one job is ever in flight: Wait comes before the next Post.
    virtual void Post(FrameJob job) = 0;
    // What the job posted answered, once it is done.
    virtual GifFrames::Decoded Wait() = 0;
    // Called by each frame while the job is under way, `framesLeft` frames before its answer is
    // needed: a worker without a thread of its own does that share of what is left here, so that
    // the frame which needs the picture finds little left.
    virtual void Advance(int /*framesLeft*/) {}
};

// A worker doing `work` (or `slice`, piece by piece) for every job posted, or nullptr when there is
// none to be had: the movie then decodes on the game thread, inside Tick().
std::unique_ptr<FrameWorker> StartFrameWorker(FrameWorker::Work work, const FrameWorker::Slice& slice,
                                              const FrameWorker::Left& left);

}  // namespace platform::movie
