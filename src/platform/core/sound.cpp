// Sounds of the platform API over the portable mixer: handles, the load mode, overlapping plays,
// and where the mixed sound goes (the sound card, a silent sink keeping real time, or the headless
// frame clock, which mixes exactly 1/60 s per presented frame and can write it to a WAV file).
#include "platform/sound.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/background_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/silent_sink.h"
#include "platform/audio/volume.h"
#include "platform/audio/vorbis_decoder.h"
#include "platform/audio/wav_writer.h"
#include "platform/core/core_parts.h"
#include "platform/core/decode_budget.h"
#include "platform/core/handle_table.h"
#include "platform/core/port.h"
#include "platform/core/sound_ahead.h"

namespace platform {
namespace {

constexpr int kHeadlessFramesPerPresent = audio::kOutputRate / 60;  // 735

struct Sound {
    std::shared_ptr<const audio::SoundData> data;
    std::string file;  // as the game named it (a duplicate keeps its source's name)
    int buffers = 1;
    int volume = 255;                    // as set
    int frequency = 0;                   // Hz as set; 0 = the sound's own rate
    std::int64_t loopStart = 0;          // frames of the sound
    std::vector<audio::VoiceId> voices;  // plays of this handle, oldest first
    bool pending = false;                // its file had not come when it was loaded: opened at its first use,
    SoundLoadMode pendingMode = SoundLoadMode::Memory;  // as it was asked for then

    void Prune(audio::Mixer& mixer) {
        std::erase_if(voices, [&](audio::VoiceId v) { return !mixer.Playing(v); });
    }
};

struct AudioState {
    SoundLoadMode loadMode = SoundLoadMode::Memory;
    HandleTable<Sound> sounds{HandleKind::Sound};
    std::unique_ptr<audio::Mixer> mixer;
    std::unique_ptr<audio::SilentSink> silentSink;
    bool deviceOpen = false;
    bool headless = false;
    bool frameClock = false;              // mixed per presented frame (headless, or a real game told to)
    std::atomic<float> masterGain{1.0f};  // what goes out to the sound card only
    audio::WavWriter wav;
    std::vector<std::int16_t> headlessBuffer;
    // "Into memory" loads decode in the background once the platform has started (the page, which
    // has no threads, decodes them at once).
    std::unique_ptr<audio::BackgroundDecoder> backgroundDecoder;
};

AudioState& State() {
    static AudioState state;
    return state;
}

audio::Mixer& TheMixer() {
    AudioState& s = State();
    // Sounds used before the start have a mixer too (nothing plays them out until then).
    if (!s.mixer) s.mixer = std::make_unique<audio::Mixer>(audio::Mixer::Streaming::OnDemand);
    return *s.mixer;
}

std::shared_ptr<const audio::SoundData> OpenSoundData(const char* file, SoundLoadMode mode);

// The sound behind a handle. One whose file was still on its way when it was loaded is opened now,
// waiting for its file if need be; if it cannot be read then, there is no such sound, as if its
// loading had failed.
Sound* Find(Handle h) {
    Sound* s = State().sounds.Get(h);
    if (s == nullptr || !s->pending) return s;
    const std::string file = s->file;
    detail::WaitForGameFile(file.c_str());
    s = State().sounds.Get(h);  // the wait polls the system: look again
    if (s == nullptr || !s->pending) return s;
    s->pending = false;
    s->data = OpenSoundData(file.c_str(), s->pendingMode);
    if (s->data) return s;
    State().sounds.Remove(h);
    return nullptr;
}

int ClampVolume(int v) {
    return std::clamp(v, 0, 255);
}

audio::VoiceSettings SettingsOf(const Sound& s, bool loop) {
    audio::VoiceSettings settings;
    settings.loop = loop;
    settings.loopStart = s.loopStart;
    settings.gain = audio::VolumeToGain(s.volume);
    settings.frequency = s.frequency;
    return settings;
}

void StopVoices(Sound& s) {
    audio::Mixer& mixer = TheMixer();
    for (audio::VoiceId v : s.voices) mixer.Stop(v);
    s.voices.clear();
}

// The master volume scales only what the player hears: traces and WAV files stay as mixed.
void ApplyMasterGain(std::int16_t* samples, std::size_t count) {
    const float gain = State().masterGain.load(std::memory_order_relaxed);
    if (gain >= 1.0f) return;
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(samples[i] * gain);
}

// Sound mixed on the frame clock goes out this far ahead of the picture at most; beyond it (a loop
// running faster than the card) a frame's sound is left out rather than heard ever later.
constexpr int kMaxQueuedFrames = 6 * kHeadlessFramesPerPresent;

void StopOutput() {
    AudioState& s = State();
    s.silentSink.reset();
    if (s.deviceOpen) detail::CloseOutputDevice();
    s.deviceOpen = false;
}

// The whole file decoded now, within the sounds' budget: a sound longer than what is left of it is
// not loaded (as a damaged file), and never decoded further than one frame past what is left.
std::shared_ptr<audio::SoundData> DecodeNow(const std::string& path,
                                            std::unique_ptr<audio::PcmDecoder> decoder, int rate,
                                            std::int64_t claim) {
    if (!decoder) return nullptr;
    detail::DecodeBudget& budget = detail::SoundBudget();
    // A length the file gives is checked before a sample is decoded.
    if (claim > 0 && claim <= audio::kLongestMemorySound &&
        !budget.Take(path, static_cast<std::size_t>(claim) * 4)) {
        return nullptr;
    }
    // A stream may well be longer than it says: as much as is left of the budget is taken, and what
    // the decoding needed kept.
    detail::BudgetShare share = budget.TakeUpTo(static_cast<std::size_t>(audio::kLongestMemorySound) * 4);
    const std::int64_t room = static_cast<std::int64_t>(share.Bytes() / 4);
    const std::int64_t longest = room < audio::kLongestMemorySound ? room + 1 : room;
    std::shared_ptr<audio::SoundData> data = audio::DecodeIntoMemory(*decoder, rate, claim, longest);
    if (data->frames > room) {
        budget.TellFull(path);
        return nullptr;
    }
    share.ShrinkTo(static_cast<std::size_t>(data->frames) * 4);
    return detail::HoldingShare(std::move(data), std::move(share));
}

std::shared_ptr<audio::SoundData> OpenAndDecodeNow(const std::string& path) {
    int rate = 0;
    std::int64_t frames = 0;
    std::unique_ptr<audio::PcmDecoder> decoder = audio::OpenVorbisDecoder(path, &rate, &frames);
    return DecodeNow(path, std::move(decoder), rate, frames);
}

std::shared_ptr<audio::SoundData> LoadIntoMemory(const std::string& path) {
    AudioState& s = State();
    if (detail::RulesOnly()) {
        // As long as the loaded sound would be, without a sample decoded (the mixer counts lengths).
        const audio::VorbisInfo info = detail::SoundFileInfo(path);
        if (!info.readable) return nullptr;
        if (info.frames > 0 && info.frames <= audio::kLongestMemorySound) {
            auto data = std::make_shared<audio::SoundData>();
            data->rate = info.rate;
            data->frames = info.frames;
            return data;
        }
        return OpenAndDecodeNow(path);
    }
    if (!s.backgroundDecoder) return OpenAndDecodeNow(path);
    const audio::VorbisInfo info = detail::SoundFileInfo(path);
    if (!info.readable) return nullptr;
    // A claim longer than a memory sound may be is decoded now, as it arrives, and cut there.
    if (info.frames <= 0 || info.frames > audio::kLongestMemorySound) {
        return DecodeNow(path, audio::OpenVorbisDecoder(path), info.rate, info.frames);
    }
    // The headers are known: the whole length is taken from the budget before a sample is decoded
    // (the samples are filled in as plays want them), and the file opened on the decoder's thread.
    std::optional<detail::BudgetShare> share =
        detail::SoundBudget().Take(path, static_cast<std::size_t>(info.frames) * 4);
    if (!share) return nullptr;
    auto data =
        detail::HoldingShare(audio::MakePendingMemorySound(info.rate, info.frames), std::move(*share));
    s.backgroundDecoder->Submit(data, audio::OpenVorbisDecoderOnFirstRead(path));
    return data;
}

std::shared_ptr<const audio::SoundData> OpenSoundData(const char* file, SoundLoadMode mode) {
    const std::string path = detail::ResolveDataPath(file);
    if (path.empty()) return nullptr;
    if (mode == SoundLoadMode::Stream) return audio::VorbisStreamOf(path, detail::SoundFileInfo(path));
    return LoadIntoMemory(path);
}

}  // namespace

void SetSoundLoadMode(SoundLoadMode mode) {
    State().loadMode = mode;
}

// A sound is opened when it is loaded. The page brings some files after the game has begun: a sound
// whose file is still on its way (the play track, which starts after the countdown) is opened where
// it is first used, and only that moment waits for it.
Handle LoadSound(const char* file, int buffers) {
    if (!file || !*file) return kInvalidHandle;
    auto sound = std::make_unique<Sound>();
    if (detail::GameFilePresent(file)) {
        sound->data = OpenSoundData(file, State().loadMode);
        if (!sound->data) return kInvalidHandle;
    } else {
        sound->pending = true;
        sound->pendingMode = State().loadMode;
    }
    sound->file = file;
    sound->buffers = std::max(1, buffers);
    return State().sounds.Add(std::move(sound));
}

int PlaySound(Handle h, PlayType type, bool fromStart) {
    Sound* s = Find(h);
    if (!s) return -1;
    const bool loop = type == PlayType::Loop;
    if (trace::OpEnabled("play_sound")) {
        trace::Event e("play_sound");
        e.Str("file", s->file).Str("type", loop ? "loop" : "once").Int("volume", ClampVolume(s->volume));
        if (s->frequency > 0) e.Int("frequency", s->frequency);
    }
    audio::Mixer& mixer = TheMixer();
    s->Prune(mixer);
    // Without "from the start" a play already running simply goes on.
    if (!fromStart && !s->voices.empty()) return 0;
    // Every buffer busy: the oldest play makes way.
    while (static_cast<int>(s->voices.size()) >= s->buffers) {
        mixer.Stop(s->voices.front());
        s->voices.erase(s->voices.begin());
    }
    const audio::VoiceId v = mixer.Start(s->data, SettingsOf(*s, loop));
    if (v == 0) return -1;  // a streamed file that has gone away since loading
    s->voices.push_back(v);
    return 0;
}

int StopSound(Handle h) {
    Sound* s = Find(h);
    if (!s) return -1;
    if (trace::OpEnabled("stop_sound")) trace::Event("stop_sound").Str("file", s->file);
    StopVoices(*s);
    return 0;
}

int SoundStatus(Handle h) {
    Sound* s = Find(h);
    if (!s) return -1;
    s->Prune(TheMixer());
    return s->voices.empty() ? 0 : 1;
}

int SetSoundVolume(Handle h, int volume) {
    Sound* s = Find(h);
    if (!s) return -1;
    s->volume = volume;
    audio::Mixer& mixer = TheMixer();
    for (audio::VoiceId v : s->voices) mixer.SetGain(v, audio::VolumeToGain(volume));
    return 0;
}

int SetSoundFrequency(Handle h, int hz) {
    Sound* s = Find(h);
    if (!s) return -1;
    s->frequency = std::max(0, hz);  // 0 or less: back to the sound's own rate
    audio::Mixer& mixer = TheMixer();
    for (audio::VoiceId v : s->voices) mixer.SetFrequency(v, s->frequency);
    return 0;
}

int SetSoundLoopPosition(Handle h, int milliseconds) {
    Sound* s = Find(h);
    if (!s) return -1;
    s->loopStart = static_cast<std::int64_t>(std::max(0, milliseconds)) * s->data->rate / 1000;
    audio::Mixer& mixer = TheMixer();
    for (audio::VoiceId v : s->voices) mixer.SetLoopStart(v, s->loopStart);
    return 0;
}

Handle DuplicateSound(Handle h, int buffers) {
    Sound* s = Find(h);
    if (!s) return kInvalidHandle;
    auto copy = std::make_unique<Sound>();
    copy->data = s->data;  // shared, not copied
    copy->file = s->file;
    copy->buffers = std::max(1, buffers);
    copy->loopStart = s->loopStart;
    return State().sounds.Add(std::move(copy));
}

int ReleaseSound(Handle h) {
    std::unique_ptr<Sound> s = State().sounds.Remove(h);
    if (!s) return -1;
    StopVoices(*s);
    return 0;
}

void ReleaseAllSounds() {
    if (trace::OpEnabled("release_all_sounds")) trace::Emit("release_all_sounds");
    AudioState& st = State();
    st.sounds.ForEach([](Handle, Sound& s) { StopVoices(s); });
    st.sounds.Clear();
}

}  // namespace platform

namespace platform::detail {

bool AudioStart(bool headless, const std::string& wavPath, bool frameClock, std::string* error) {
    AudioState& s = State();
    StopOutput();
    s.backgroundDecoder.reset();
    s.wav.Close();
    s.headless = headless;
    s.frameClock = headless || frameClock;
    auto streaming = s.frameClock ? audio::Mixer::Streaming::OnDemand : CardStreaming();
    if (headless && RulesOnly()) streaming = audio::Mixer::Streaming::LengthsOnly;
    // Plays started before now are dropped with the old mixer; their handles stay valid.
    s.sounds.ForEach([](Handle, Sound& sound) { sound.voices.clear(); });
    s.mixer = std::make_unique<audio::Mixer>(streaming);
    if (!RulesOnly()) s.backgroundDecoder = StartBackgroundDecoder();
    if (headless) {
        if (wavPath.empty() || s.wav.Open(wavPath, audio::kOutputRate, 2)) return true;
        if (error) *error = s.wav.Error();
        return false;
    }
    if (s.frameClock) {
        s.deviceOpen = detail::OpenQueuedOutputDevice(audio::kOutputRate);
        return true;  // without a card the frames keep the sounds' time all the same
    }
    audio::Mixer* mixer = s.mixer.get();
    s.deviceOpen = detail::OpenOutputDevice(audio::kOutputRate, [mixer](std::int16_t* out, int frames) {
        mixer->Mix(out, frames);
        ApplyMasterGain(out, static_cast<std::size_t>(frames) * 2);
    });
    if (!s.deviceOpen) s.silentSink = StartSilentSink(*mixer);
    return true;
}

void AudioFramePresented() {
    AudioState& s = State();
    if (!s.headless && s.mixer && FramesKeepSoundTime(s.deviceOpen)) {
        s.headlessBuffer.resize(kHeadlessFramesPerPresent * 2);
        s.mixer->Mix(s.headlessBuffer.data(), kHeadlessFramesPerPresent);
        return;
    }
    if (!s.frameClock || !s.mixer) return;
    if (RulesOnly()) {
        s.mixer->Advance(kHeadlessFramesPerPresent);
        return;
    }
    s.headlessBuffer.resize(kHeadlessFramesPerPresent * 2);
    s.mixer->Mix(s.headlessBuffer.data(), kHeadlessFramesPerPresent);
    if (s.wav.IsOpen()) s.wav.Write(s.headlessBuffer.data(), s.headlessBuffer.size());
    if (s.deviceOpen && detail::QueuedOutputFrames() <= kMaxQueuedFrames) {
        ApplyMasterGain(s.headlessBuffer.data(), s.headlessBuffer.size());
        detail::QueueOutput(s.headlessBuffer.data(), kHeadlessFramesPerPresent);
    }
}

void SetMasterVolume(int percent) {
    State().masterGain.store(static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f);
}

bool AudioShutdown() {
    AudioState& s = State();
    StopOutput();
    s.sounds.Clear();
    s.backgroundDecoder.reset();
    s.mixer.reset();
    const bool written = s.wav.Close();
    if (!written) std::fprintf(stderr, "pelmark: %s\n", s.wav.Error().c_str());
    s.headless = false;
    s.frameClock = false;
    return written;
}

int ReleaseSoundHandle(Handle sound) {
    return ReleaseSound(sound);
}

}  // namespace platform::detail
