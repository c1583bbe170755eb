// The page has no threads: a movie's next picture is decoded on the game thread, spread over the
// frames before it is due (a share of what is left each, Advance) and over their idle time (pieces of
// kIdlePiece pixels, 68 rows of a 480x640 picture, which fit even a short gap), so that no one frame pays for
// a whole picture. Whatever is left when Tick() needs the picture is decoded there and then: the movie shows
// the same pictures at the same frames however much idle time there was.
#include "platform/movie/frame_worker.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/jobs/background_jobs.h"

namespace platform::movie {
namespace {

class IdleWorker final : public FrameWorker {
  public:
    IdleWorker(Slice slice, Left left) : state_(std::make_shared<State>()), left_(std::move(left)) {
        state_->slice = std::move(slice);
    }

    // Pieces still queued find the movie gone and do nothing.
    ~IdleWorker() override { state_->gone = true; }

    void Post(FrameJob job) override {
        state_->job = job;
        state_->answer.reset();
        ++state_->posted;
        QueuePiece(state_, state_->posted);
    }

    void Advance(int framesLeft) override {
        State& s = *state_;
        if (!s.answer) s.answer = s.slice(s.job, left_() / std::max(framesLeft, 1));
    }

    GifFrames::Decoded Wait() override {
        State& s = *state_;
        while (!s.answer) s.answer = s.slice(s.job, std::numeric_limits<long long>::max());
        return *s.answer;
    }

  private:
    struct State {
        Slice slice;
        FrameJob job = FrameJob::Next;
        std::optional<GifFrames::Decoded> answer;
        long posted = 0;  // jobs posted so far: a piece of an earlier one does nothing
        bool gone = false;
    };

    static void QueuePiece(const std::shared_ptr<State>& state, long posted) {
        detail::RunInBackground(std::make_shared<detail::BackgroundJob>(
            [state, posted] {
                State& s = *state;
                if (s.gone || s.posted != posted || s.answer) return;
                s.answer = s.slice(s.job, detail::kIdlePiece);
                if (!s.answer) QueuePiece(state, posted);
            },
            "decoding a movie picture", detail::kIdlePiece));
    }

    std::shared_ptr<State> state_;
    Left left_;
};

}  // namespace

std::unique_ptr<FrameWorker> StartFrameWorker(FrameWorker::Work, const FrameWorker::Slice& slice,
                                              const FrameWorker::Left& left) {
    return std::make_unique<IdleWorker>(slice, left);
}

}  // namespace platform::movie
