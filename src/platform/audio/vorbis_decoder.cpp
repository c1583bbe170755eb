/*
 * Turns an Ogg Vorbis file into 16-bit stereo frames by running libvorbisfile over a copy of the
 * file in memory. Opening a decoder copies the bytes, parses the headers and notes rate and
 * length; reads then pull compressed bytes through callbacks that move a cursor over that copy.
 * The loading functions build on this one way of opening: decoding at once, handing out a factory
 * that opens a fresh decoder per call, or putting the opening off until first use. Decoders share
 * no state with each other.
 */
#include "platform/audio/vorbis_decoder.h"

#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::audio {
namespace {

// libvorbisfile keeps the pointer to this object that Open gives it, so the object must stay at
// one address while the file is open.
class VorbisDecoder final : public PcmDecoder {
  public:
    ~VorbisDecoder() override {
        // Only after a successful open: libvorbisfile has already cleaned up when opening fails.
        // The destructor's body runs before bytes_ is destroyed.
        if (open_) ov_clear(&file_);
    }

    bool Open(const std::string& path) {
        // The file's bytes are taken once and the Ogg is read from them: libvorbisfile reading a file
        // that is rewritten under it (a player swapping a sound while the game reads it ahead) can
        // loop for ever; from a copy, a torn file is only a damaged one.
        if (!ReadWhole(path, &bytes_)) return false;
        if (ov_open_callbacks(this, &file_, nullptr, 0, kFromBytes) != 0) return false;
        // Set before the header checks, so that a file refused below is still cleared by the
        // destructor.
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        // The header's rate may be up to 2^32 - 1; no sound card or mixer rate comes near the bound.
        if (!info || info->channels < 1 || info->rate <= 0 || info->rate > kHighestRate) return false;
        rate_ = static_cast<int>(info->rate);
        // Negative when libvorbisfile cannot tell the length; that becomes 0, unknown.
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        frames_ = total > 0 ? total : 0;
        return true;
    }

    int Read(std::int16_t* out, int maxFrames) override {
        int done = 0;
        while (done < maxFrames) {
            int bitstream = 0;
            const vorbis_info* info = ov_info(&file_, -1);
            const int channels = info ? std::max(1, info->channels) : 2;
            // Never more than the chunk holds: a file may have up to 255 channels.
            const int chunkFrames = static_cast<int>(sizeof(chunk_) / sizeof(chunk_[0])) / channels;
            // Asks for whole frames only. With 255 channels the 8192 samples of chunk_ hold 32
            // frames, so at most 32 * 255 * 2 = 16320 of its 16384 bytes are requested.
            const int wantBytes = std::max(1, std::min(maxFrames - done, chunkFrames)) * channels * 2;
            const long got = ov_read(&file_, reinterpret_cast<char*>(chunk_), wantBytes, 0, 2, 1, &bitstream);
            if (got == OV_HOLE) continue;  // a gap in the data: carry on with what follows
            // Frames already written to out are handed over; -1 is returned only when this call
            // has produced none.
            if (got < 0) return done > 0 ? done : -1;
            if (got == 0) break;
            // A chained file may change its channel count between sections, so the bytes are split
            // by the count of the section they came from: 4096 bytes are 1024 stereo frames or
            // 2048 mono ones.
            const vorbis_info* now = ov_info(&file_, bitstream);
            const int ch = now ? std::max(1, now->channels) : channels;
            const int frames = static_cast<int>(got / (2 * ch));
            for (int i = 0; i < frames; ++i) {
                const std::int16_t left = chunk_[i * ch];
                // Mono is doubled onto both sides; channels past the second are dropped.
                const std::int16_t right = ch >= 2 ? chunk_[i * ch + 1] : left;
                out[2 * (done + i)] = left;
                out[2 * (done + i) + 1] = right;
            }
            done += frames;
        }
        return done;
    }

    bool Seek(std::int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

    int rate_ = 44100;
    std::int64_t frames_ = 0;

  private:
    // Sound files past this are refused unread (the game's longest track is half a megabyte).
    static constexpr std::size_t kLargestFile = 256u * 1024 * 1024;

    static bool ReadWhole(const std::string& path, std::vector<unsigned char>* bytes) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        struct stat st {};
        // Asked of the open handle, so the answer is about the very file being read. The sign is
        // checked before the cast, which would turn a negative size into a huge one.
        const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                             static_cast<std::uintmax_t>(st.st_size) <= kLargestFile;
        if (regular) {
            bytes->resize(static_cast<std::size_t>(st.st_size));
            // Shrinks to what was really read, should the file have become shorter since its size
            // was taken.
            bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
        }
        std::fclose(f);
        return regular;
    }

    static std::size_t ReadBytes(void* to, std::size_t size, std::size_t count, void* source) {
        auto* self = static_cast<VorbisDecoder*>(source);
        if (size == 0) return 0;
        const std::size_t left = self->bytes_.size() - self->at_;
        // Whole items only, as fread: with 10 bytes left and items of 4, two are copied and the
        // cursor moves 8. The cursor never passes the end, so the subtraction above cannot wrap.
        const std::size_t n = std::min(left / size, count);
        if (n == 0) return 0;  // (an empty file has no bytes to copy from at all)
        std::memcpy(to, self->bytes_.data() + self->at_, n * size);
        self->at_ += n * size;
        return n;
    }
    static int SeekBytes(void* source, ogg_int64_t offset, int whence) {
        auto* self = static_cast<VorbisDecoder*>(source);
        const auto size = static_cast<ogg_int64_t>(self->bytes_.size());
        const ogg_int64_t from = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(self->at_)
                                                      : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
        // Compared without adding, so a huge offset cannot overflow. At 30 of 100 bytes, SEEK_CUR
        // accepts -30 to 70; landing exactly on the end is allowed, and the next read then returns
        // 0.
        if (offset < -from || offset > size - from) return -1;
        self->at_ = static_cast<std::size_t>(from + offset);
        return 0;
    }
    static long TellBytes(void* source) {
        return static_cast<long>(static_cast<VorbisDecoder*>(source)->at_);
    }
    // No close callback, since the bytes belong to the decoder and not to libvorbisfile.
    static constexpr ov_callbacks kFromBytes{ReadBytes, SeekBytes, nullptr, TellBytes};

    static constexpr long kHighestRate = 768000;
    static constexpr int kChunkFrames = 1024;
    std::vector<unsigned char> bytes_;
    std::size_t at_ = 0;
    OggVorbis_File file_{};
    bool open_ = false;
    // Room for kChunkFrames frames of up to 8 channels.
    std::int16_t chunk_[kChunkFrames * 8];
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenVorbisDecoder(const std::string& path, int* rate, std::int64_t* frames) {
    auto decoder = std::make_unique<VorbisDecoder>();
    if (!decoder->Open(path)) return nullptr;
    // Written only on success; after a failure the caller's values are as they were.
    if (rate) *rate = decoder->rate_;
    if (frames) *frames = decoder->frames_;
    return decoder;
}

std::shared_ptr<SoundData> LoadVorbisIntoMemory(const std::string& path) {
    int rate = 0;
    std::int64_t frames = 0;
    auto decoder = OpenVorbisDecoder(path, &rate, &frames);
    if (!decoder) return nullptr;
    return DecodeIntoMemory(*decoder, rate, frames);
}

std::shared_ptr<SoundData> OpenVorbisStream(const std::string& path) {
    return VorbisStreamOf(path, ReadVorbisInfo(path));
}

VorbisInfo ReadVorbisInfo(const std::string& path) {
    VorbisInfo info;
    info.readable = OpenVorbisDecoder(path, &info.rate, &info.frames) != nullptr;
    return info;
}

std::shared_ptr<SoundData> VorbisStreamOf(const std::string& path, const VorbisInfo& info) {
    if (!info.readable) return nullptr;
    auto data = std::make_shared<SoundData>();
    data->rate = info.rate;
    data->frames = info.frames;
    // The path is captured by value because the factory outlives this call.
    data->openStream = [path]() { return OpenVorbisDecoder(path); };
    return data;
}

namespace {

class DecoderOpenedOnFirstRead final : public PcmDecoder {
  public:
    explicit DecoderOpenedOnFirstRead(std::string path) : path_(std::move(path)) {}

    int Read(std::int16_t* out, int maxFrames) override {
        return Opened() ? decoder_->Read(out, maxFrames) : -1;
    }
    bool Seek(std::int64_t frame) override { return Opened() && decoder_->Seek(frame); }

  private:
    bool Opened() {
        if (!tried_) {
            // Set before the attempt, so a file that fails to open is not tried again at each
            // read. Nothing locks this flag: calls on one decoder must not overlap.
            tried_ = true;
            decoder_ = OpenVorbisDecoder(path_);
        }
        return decoder_ != nullptr;
    }

    std::string path_;
    bool tried_ = false;
    std::unique_ptr<PcmDecoder> decoder_;
};

}  // namespace

std::unique_ptr<PcmDecoder> OpenVorbisDecoderOnFirstRead(const std::string& path) {
    return std::make_unique<DecoderOpenedOnFirstRead>(path);
}

}  // namespace platform::audio
