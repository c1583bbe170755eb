#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/stream_reader.h"

namespace platform::audio {
namespace {

constexpr int kBlockFrames = 512;
constexpr int kLocalFrames = 256;
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;  // 1.0 in the 32.32 phase

std::uint64_t StepFor(int frequency) {
    // Between 1/64 and 64 times the output rate: enough for every pitch the game asks for, and a
    // bound on the work one output frame can cost.
    const double ratio = std::clamp(static_cast<double>(frequency) / kOutputRate, 1.0 / 64, 64.0);
    return static_cast<std::uint64_t>(std::llround(ratio * static_cast<double>(kOne)));
}

std::int16_t Saturate(float v) {
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(std::lrintf(v));
}

}  // namespace

struct Mixer::Voice {
    VoiceId id = 0;
    std::shared_ptr<const SoundData> data;
    std::shared_ptr<StreamReader> reader;  // streamed sounds only
    bool loop = false;
    std::int64_t loopStart = 0;
    float gain = 1.0f;
    std::uint64_t step = kOne;

    // Output interpolates between frame a (at the phase's whole part) and frame b, the one after it.
    float a[2] = {0, 0};
    float b[2] = {0, 0};
    bool primed = false;        // a holds the first frame
    bool needB = false;         // b is still to be fetched
    bool bIsEnd = false;        // b lies past the end of a play that does not loop
    std::uint64_t pending = 0;  // whole frames to move on before the next output frame
    std::uint32_t frac = 0;

    std::int64_t nextIndex = 0;  // memory sounds: the frame the next fetch gives

    // LengthsOnly: the frames of the play (the sound's length; streamed sounds whose file does not
    // say are counted once at the start) and the index of frame a.
    std::int64_t length = 0;
    std::int64_t position = 0;

    // LengthsOnly: moves on by `frames` output frames; false once the play is over, exactly where
    // MixInto would have found its end: a play is over when frame a would move past its last frame
    // (a loop never is, unless the sound has no frames at all).
    bool AdvanceBy(int frames) {
        if (length <= 0) return false;
        if (loop) return true;
        const std::uint64_t phase =
            static_cast<std::uint64_t>(frac) + static_cast<std::uint64_t>(frames) * step;
        frac = static_cast<std::uint32_t>(phase & (kOne - 1));
        position += static_cast<std::int64_t>(phase >> 32);
        return position < length;
    }

    // Streamed sounds: frames taken from the reader and not yet used.
    std::int16_t local[kLocalFrames * 2];
    int localPos = 0;
    int localCount = 0;

    enum class Fetch { Frame, End, Starved };

    Fetch Next(float out[2], bool onDemand) {
        if (!reader) {
            if (nextIndex >= data->frames) {
                if (!loop || data->frames == 0) return Fetch::End;
                nextIndex = (loopStart < 0 || loopStart >= data->frames) ? 0 : loopStart;
            }
            // A sound still being decoded in the background: mixing on demand (headless runs) waits
            // for its frames, so every run gives the same samples; the sound card's mix never waits
            // and plays silence instead (the decoder is far ahead of real time, so it never has to).
            if (onDemand) data->WaitUntilReady(nextIndex);
            if (nextIndex < data->ReadyFrames()) {
                out[0] = data->pcm[static_cast<std::size_t>(nextIndex) * 2];
                out[1] = data->pcm[static_cast<std::size_t>(nextIndex) * 2 + 1];
            } else {
                out[0] = out[1] = 0;
            }
            ++nextIndex;
            return Fetch::Frame;
        }
        if (localPos == localCount) {
            localPos = 0;
            localCount = reader->Read(local, kLocalFrames);
            while (localCount == 0 && onDemand && !reader->DecoderDone()) {
                reader->Fill(StreamReader::kCapacityFrames);
                localCount = reader->Read(local, kLocalFrames);
            }
            if (localCount == 0) return reader->Finished() ? Fetch::End : Fetch::Starved;
        }
        out[0] = local[localPos * 2];
        out[1] = local[localPos * 2 + 1];
        ++localPos;
        return Fetch::Frame;
    }

    enum class State { Ready, Ended, Starved };

    // Moves on by the whole frames the phase has passed and makes sure b is there.
    State Settle(bool onDemand) {
        while (needB || pending > 0) {
            if (needB) {
                const Fetch f = Next(b, onDemand);
                if (f == Fetch::Starved) return State::Starved;
                if (f == Fetch::End) {
                    bIsEnd = true;
                    b[0] = b[1] = 0;
                }
                needB = false;
            }
            if (pending > 0) {
                if (bIsEnd) return State::Ended;
                a[0] = b[0];
                a[1] = b[1];
                needB = true;
                --pending;
            }
        }
        return State::Ready;
    }

    // Adds up to `frames` output frames into acc; false once the play is over (so a play is over as
    // soon as its last frame has been mixed). A streamed play whose decoder has fallen behind (only
    // possible with the worker) adds silence and waits.
    bool MixInto(float* acc, int frames, bool onDemand) {
        if (!primed) {
            const Fetch first = Next(a, onDemand);
            if (first == Fetch::End) return false;
            if (first == Fetch::Starved) return true;
            primed = true;
            needB = true;
        }
        for (int i = 0; i < frames; ++i) {
            const State state = Settle(onDemand);
            if (state == State::Ended) return false;
            if (state == State::Starved) return true;
            const float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
            acc[2 * i] += (a[0] + (b[0] - a[0]) * t) * gain;
            acc[2 * i + 1] += (a[1] + (b[1] - a[1]) * t) * gain;
            const std::uint64_t phase = static_cast<std::uint64_t>(frac) + step;
            frac = static_cast<std::uint32_t>(phase & (kOne - 1));
            pending = phase >> 32;
        }
        return Settle(onDemand) != State::Ended;
    }
};

Mixer::Mixer(Streaming streaming) : streaming_(streaming) {
    accumulator_.resize(kBlockFrames * 2);
    if (streaming_ == Streaming::Worker) worker_ = std::thread([this] { WorkerLoop(); });
}

Mixer::~Mixer() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(workerMutex_);
            workerStop_ = true;
        }
        workerWake_.notify_all();
        worker_.join();
    }
}

void Mixer::WorkerLoop() {
    std::vector<std::shared_ptr<StreamReader>> live;
    std::unique_lock lock(workerMutex_);
    while (!workerStop_) {
        live.clear();
        std::erase_if(readers_, [](const std::weak_ptr<StreamReader>& r) { return r.expired(); });
        for (const auto& r : readers_) {
            if (auto p = r.lock()) live.push_back(std::move(p));
        }
        lock.unlock();
        bool busy = false;
        for (const auto& r : live) {
            if (r->WantsFill()) {
                r->Fill(4096);
                busy = true;
            }
        }
        live.clear();
        lock.lock();
        // Asleep until a play starts or a mix leaves a ring wanting more.
        if (!busy) workerWake_.wait(lock, [this] { return workerStop_ || workerKicked_; });
        workerKicked_ = false;
    }
}

VoiceId Mixer::Start(const std::shared_ptr<const SoundData>& data, const VoiceSettings& settings) {
    if (!data) return 0;
    auto voice = std::make_unique<Voice>();
    voice->data = data;
    voice->loop = settings.loop;
    voice->loopStart = settings.loopStart;
    voice->gain = settings.gain;
    voice->step = StepFor(settings.frequency > 0 ? settings.frequency : data->rate);
    if (streaming_ == Streaming::LengthsOnly) {
        voice->length = data->frames;
        if (data->Streamed() && data->frames <= 0) {
            // The file does not say how long it is: what a play of it would read, counted now.
            auto decoder = data->openStream();
            if (!decoder) return 0;
            std::int16_t chunk[4096 * 2];
            for (int got = 0; (got = decoder->Read(chunk, 4096)) > 0;) voice->length += got;
        }
    } else if (!data->Streamed()) {
        // A memory sound still being decoded in the background: a play wants all of it.
        data->WantAll();
    } else {
        // Opening the file happens here, outside the mixing lock.
        auto decoder = data->openStream();
        if (!decoder) return 0;
        voice->reader = std::make_shared<StreamReader>(std::move(decoder), data->frames, settings.loop,
                                                       settings.loopStart);
    }
    VoiceId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        voice->id = id;
        if (voice->reader && streaming_ == Streaming::Worker) {
            std::lock_guard wlock(workerMutex_);
            readers_.push_back(voice->reader);
            workerKicked_ = true;
        }
        voices_.push_back(std::move(voice));
    }
    if (streaming_ == Streaming::Worker) workerWake_.notify_all();
    return id;
}

Mixer::Voice* Mixer::Find(VoiceId id) const {
    for (const auto& v : voices_) {
        if (v->id == id) return v.get();
    }
    return nullptr;
}

void Mixer::Stop(VoiceId id) {
    std::unique_ptr<Voice> gone;  // destroyed after the lock is released
    std::lock_guard lock(mutex_);
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const auto& v) { return v->id == id; });
    if (it == voices_.end()) return;
    gone = std::move(*it);
    voices_.erase(it);
}

void Mixer::StopAll() {
    std::vector<std::unique_ptr<Voice>> gone;
    std::lock_guard lock(mutex_);
    gone.swap(voices_);
}

bool Mixer::Playing(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return Find(id) != nullptr;
}

std::size_t Mixer::PlayingCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::SetGain(VoiceId id, float gain) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->gain = gain;
}

void Mixer::SetFrequency(VoiceId id, int frequency) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->step = StepFor(frequency > 0 ? frequency : v->data->rate);
}

void Mixer::SetLoopStart(VoiceId id, std::int64_t loopStart) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) {
        v->loopStart = loopStart;
        if (v->reader) v->reader->SetLoopStart(loopStart);
    }
}

void Mixer::Advance(int frames) {
    if (streaming_ != Streaming::LengthsOnly) {
        std::vector<std::int16_t> discarded(static_cast<std::size_t>(std::max(frames, 0)) * 2);
        Mix(discarded.data(), frames);
        return;
    }
    std::vector<std::unique_ptr<Voice>> finished;
    std::lock_guard lock(mutex_);
    // In pieces short enough that frames * step never overflows (a step is at most 64.0).
    constexpr int kPiece = 1 << 16;
    for (int done = 0; done < frames;) {
        const int n = std::min(kPiece, frames - done);
        for (auto& v : voices_) {
            if (v && !v->AdvanceBy(n)) finished.push_back(std::move(v));
        }
        done += n;
    }
    std::erase_if(voices_, [](const auto& v) { return !v; });
}

void Mixer::Mix(std::int16_t* out, int frames) {
    if (streaming_ == Streaming::LengthsOnly) {
        std::fill(out, out + static_cast<std::ptrdiff_t>(std::max(frames, 0)) * 2, std::int16_t{0});
        Advance(frames);
        return;
    }
    std::vector<std::unique_ptr<Voice>> finished;
    bool wantFill = false;
    {
        std::lock_guard lock(mutex_);
        const bool onDemand = streaming_ == Streaming::OnDemand;
        for (int done = 0; done < frames;) {
            const int n = std::min(kBlockFrames, frames - done);
            std::fill(accumulator_.begin(), accumulator_.begin() + n * 2, 0.0f);
            for (auto& v : voices_) {
                if (v && !v->MixInto(accumulator_.data(), n, onDemand)) finished.push_back(std::move(v));
            }
            std::erase_if(voices_, [](const auto& v) { return !v; });
            for (int i = 0; i < n * 2; ++i) out[done * 2 + i] = Saturate(accumulator_[i]);
            done += n;
        }
        if (streaming_ == Streaming::Worker) {
            wantFill = std::any_of(voices_.begin(), voices_.end(),
                                   [](const auto& v) { return v->reader && v->reader->WantsFill(); });
        }
    }
    if (wantFill) {
        {
            std::lock_guard lock(workerMutex_);
            workerKicked_ = true;
        }
        workerWake_.notify_all();
    }
    // Finished voices (and their stream readers) are freed outside the lock.
}

}  // namespace platform::audio
