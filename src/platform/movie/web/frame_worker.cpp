#include "platform/movie/frame_worker.h"

namespace platform::movie {

// The page has no threads: every movie decodes its pictures inside Tick().
std::unique_ptr<FrameWorker> StartFrameWorker(FrameWorker::Work) {
    return nullptr;
}

}  // namespace platform::movie
