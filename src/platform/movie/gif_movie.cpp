// GIF movies on the frame clock. While a picture shows, a worker thread of the movie's own
// (frame_worker.h) decodes the one after it (or, once the movie has ended, its first picture again);
// Tick() only swaps pictures, waiting for the worker if it is not done yet, so what is shown and when
// never depends on timing.
#include "platform/movie/gif_movie.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/movie/frame_worker.h"
#include "platform/movie/gif_frames.h"

namespace platform::movie {
namespace {

// Said once per file, however often the game plays it over.
void WarnDamagedOnce(const std::string& path, const char* trouble) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    if (warned.insert(path).second)
        std::fprintf(stderr, "pelmark: movie %s: %s; it stops at its last whole picture\n", path.c_str(),
                     trouble);
}

// Movie time counts in 1/6000 s, so both the frame clock (1/60 s) and GIF delays (1/100 s) are whole.
constexpr long long kTicksPerPresent = 100;
constexpr long long kTicksPerDelayUnit = 60;

class GifMovieImpl final : public GifMovie {
  public:
    ~GifMovieImpl() override { StopWorker(); }

    void Open(GifStart& start, Decoding decoding) {
        frames_ = start.TakeFrames();
        frameEnd_ = start.FirstDelay() * kTicksPerDelayUnit;
        ++version_;
        if (decoding == Decoding::Ahead) {
            worker_ =
                StartFrameWorker([this](FrameJob job) { return Run(job); },
                                 [this](FrameJob job, long long pixels) { return RunPart(job, pixels); },
                                 [this] { return frames_->PixelsLeft(); });
        }
        Request(FrameJob::Next);
    }

    int Width() const override { return frames_->Width(); }
    int Height() const override { return frames_->Height(); }

    void Play() override {
        if (ended_) Restart();
        if (!ended_) playing_ = true;
    }

    void Pause() override { playing_ = false; }

    int Status() const override { return playing_ ? 1 : 0; }

    void Tick() override {
        if (!playing_) return;
        time_ += kTicksPerPresent;
        if (worker_ && inFlight_ && time_ < frameEnd_) {
            // The next picture spread over the frames before it is due, a share each.
            const long long framesLeft = (frameEnd_ - time_ + kTicksPerPresent - 1) / kTicksPerPresent;
            worker_->Advance(static_cast<int>(std::min<long long>(framesLeft, 1 << 30)));
        }
        bool changed = false;
        while (time_ >= frameEnd_) {
            const GifFrames::Decoded next = Await();
            if (!next.ok) {
                // The end, or a damaged frame: the last good picture stays.
                if (frames_->Trouble()) WarnDamagedOnce(frames_->Path(), frames_->Trouble());
                playing_ = false;
                ended_ = true;
                if (worker_) Request(FrameJob::Restart);  // ready for a play-over; never on the game thread
                break;
            }
            frames_->Swap(next);
            frameEnd_ += next.delay * kTicksPerDelayUnit;
            changed = true;
            Request(FrameJob::Next);
        }
        if (changed) ++version_;
    }

    const std::uint32_t* Pixels() const override { return frames_->Shown(); }
    std::uint64_t PictureVersion() const override { return version_; }

  private:
    // Back to the first picture; stays ended on the picture it has when the file is gone or changed.
    void Restart() {
        if (!inFlight_) Request(FrameJob::Restart);
        const GifFrames::Decoded first = Await();
        if (!first.ok) return;
        frames_->Swap(first);
        time_ = 0;
        frameEnd_ = first.delay * kTicksPerDelayUnit;
        ended_ = false;
        ++version_;
        Request(FrameJob::Next);
    }

    GifFrames::Decoded Run(FrameJob job) {
        return job == FrameJob::Next ? frames_->Next(cancel_) : frames_->Restart(cancel_);
    }

    std::optional<GifFrames::Decoded> RunPart(FrameJob job, long long pixels) {
        const int rows =
            static_cast<int>(std::clamp<long long>(pixels / std::max(frames_->Width(), 1), 1, 1 << 30));
        return job == FrameJob::Next ? frames_->Step(rows, cancel_) : frames_->StepRestart(rows, cancel_);
    }

    // Hands `job` to the worker, or does it right here without one. Only one job is ever in flight,
    // and frames_ is left to it until Await().
    void Request(FrameJob job) {
        inFlight_ = true;
        if (worker_) {
            worker_->Post(job);
            return;
        }
        result_ = Run(job);
    }

    // What the job in flight answered, once it is done; nothing to show if none is.
    GifFrames::Decoded Await() {
        if (!inFlight_) return {};
        inFlight_ = false;
        if (worker_) return worker_->Wait();
        return result_;
    }

    void StopWorker() {
        if (!worker_) return;
        cancel_.store(true, std::memory_order_relaxed);
        worker_.reset();
    }

    std::unique_ptr<GifFrames> frames_;
    std::atomic<bool> cancel_{false};  // set only when the movie goes away
    GifFrames::Decoded result_{};      // of the job in flight when there is no worker
    std::unique_ptr<FrameWorker> worker_;
    bool inFlight_ = false;
    bool playing_ = false;
    bool ended_ = false;
    long long time_ = 0;      // movie time since the first frame
    long long frameEnd_ = 0;  // when the current picture gives way to the next
    std::uint64_t version_ = 0;
};

// The same clock as GifMovieImpl's, over the delays alone.
class TimedMovie final : public GifMovie {
  public:
    explicit TimedMovie(std::shared_ptr<const GifTiming> timing) : timing_(std::move(timing)) { Restart(); }

    int Width() const override { return timing_->width; }
    int Height() const override { return timing_->height; }

    void Play() override {
        if (ended_) Restart();
        playing_ = true;
    }
    void Pause() override { playing_ = false; }
    int Status() const override { return playing_ ? 1 : 0; }

    void Tick() override {
        if (!playing_) return;
        time_ += kTicksPerPresent;
        bool changed = false;
        while (time_ >= frameEnd_) {
            if (shown_ + 1 >= timing_->delays.size()) {
                playing_ = false;
                ended_ = true;
                break;
            }
            ++shown_;
            frameEnd_ += timing_->delays[shown_] * kTicksPerDelayUnit;
            changed = true;
        }
        if (changed) ++version_;
    }

    const std::uint32_t* Pixels() const override { return nullptr; }
    std::uint64_t PictureVersion() const override { return version_; }

  private:
    void Restart() {
        shown_ = 0;
        time_ = 0;
        frameEnd_ = timing_->delays.front() * kTicksPerDelayUnit;
        ended_ = false;
        ++version_;
    }

    std::shared_ptr<const GifTiming> timing_;
    std::size_t shown_ = 0;
    bool playing_ = false;
    bool ended_ = false;
    long long time_ = 0;
    long long frameEnd_ = 0;
    std::uint64_t version_ = 0;
};

// Movies are drawn on a 480x640 screen: as GifFrames, a picture far larger is a damaged file.
constexpr long long kMaxTimedPixels = 1024LL * 1024LL;

}  // namespace

std::shared_ptr<const GifTiming> ReadGifTiming(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return nullptr;
    auto timing = std::make_shared<GifTiming>();
    timing->width = gif->SWidth;
    timing->height = gif->SHeight;
    // Every record as GifFrames reads it, the pixels' compressed blocks skipped instead of decoded.
    const auto read = [&]() {
        if (timing->width <= 0 || timing->height <= 0 ||
            static_cast<long long>(timing->width) * timing->height > kMaxTimedPixels) {
            return;
        }
        for (int delay = 0;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) return;
            if (type == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return;
                if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                    GraphicsControlBlock gcb{};
                    DGifExtensionToGCB(block[0], block + 1, &gcb);
                    delay = gcb.DelayTime;
                }
                while (block) {
                    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return;
                }
                continue;
            }
            if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) return;
            const GifImageDesc& desc = gif->Image;
            if (desc.Width <= 0 || desc.Height <= 0 ||
                static_cast<long long>(desc.Width) * desc.Height > kMaxTimedPixels) {
                return;
            }
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return;
            while (block) {
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return;
            }
            timing->delays.push_back(delay > 0 ? delay : 10);
            delay = 0;
        }
    };
    read();
    DGifCloseFile(gif, &error);
    if (timing->delays.empty()) return nullptr;
    return timing;
}

std::unique_ptr<GifMovie> GifMovie::OpenTimed(std::shared_ptr<const GifTiming> timing) {
    if (!timing || timing->delays.empty()) return nullptr;
    return std::make_unique<TimedMovie>(std::move(timing));
}

GifStart::GifStart() = default;
GifStart::~GifStart() = default;

std::unique_ptr<GifFrames> GifStart::TakeFrames() {
    return std::move(frames_);
}

std::unique_ptr<GifStart> GifStart::Read(const std::string& path, std::string* trouble) {
    auto start = std::unique_ptr<GifStart>(new GifStart);
    start->frames_ = std::make_unique<GifFrames>();
    const auto unreadable = [&](const char* fallback) -> std::unique_ptr<GifStart> {
        if (trouble) *trouble = start->frames_->Trouble() ? start->frames_->Trouble() : fallback;
        return nullptr;
    };
    if (!start->frames_->Open(path)) return unreadable("not a GIF movie");
    // A movie must show at least one picture.
    const std::atomic<bool> never{false};
    const GifFrames::Decoded first = start->frames_->Next(never);
    if (!first.ok) return unreadable("no picture in it");
    start->frames_->Swap(first);
    start->frames_->DropSpare();
    start->firstDelay_ = first.delay;
    return start;
}

std::unique_ptr<GifMovie> GifMovie::Open(const std::string& path, Decoding decoding) {
    return Open(GifStart::Read(path), decoding);
}

std::unique_ptr<GifMovie> GifMovie::Open(std::unique_ptr<GifStart> start, Decoding decoding) {
    if (!start) return nullptr;
    auto movie = std::make_unique<GifMovieImpl>();
    movie->Open(*start, decoding);
    return movie;
}

}  // namespace platform::movie
