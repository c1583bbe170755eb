/*
 * Generates stereo test tones and offers them either as a streamed SoundData or as an encoded file
 * on disk. Both routes take the same interleaved 16-bit layout, in which a frame is two samples.
 * Streams opened from one SoundData share a single read-only buffer but keep their own read
 * positions. A temporary working directory lets tests write files under relative paths and have
 * them removed afterwards.
 */
#pragma once
// Small sounds made by the tests themselves: PCM in memory, a decoder over it, and Ogg Vorbis files.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/pcm.h"

namespace audiotest {

// Interleaved stereo; left = value(i), right = -value(i).
template <typename F>
std::vector<std::int16_t> Stereo(int frames, F value) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // Called twice per frame, so value must give the same result both times. Nothing is
        // clamped: results have to stay within -32767 to 32767.
        pcm[2 * i] = static_cast<std::int16_t>(value(i));
        pcm[2 * i + 1] = static_cast<std::int16_t>(-value(i));
    }
    return pcm;
}

inline std::vector<std::int16_t> Sine(int frames, double hz, double amplitude, int rate = 44100) {
    // At 441 Hz and the default rate a period is 100 frames, with the left peak at frame 25.
    return Stereo(frames, [&](int i) { return std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)); });
}

// A decoder over PCM held by the test, handing out at most `chunk` frames per read, as a file would.
class VectorDecoder final : public platform::audio::PcmDecoder {
public:
    VectorDecoder(std::shared_ptr<const std::vector<std::int16_t>> pcm, int chunk) : pcm_(std::move(pcm)), chunk_(chunk) {}
    int Read(std::int16_t* out, int maxFrames) override {
        const std::int64_t frames = static_cast<std::int64_t>(pcm_->size() / 2);
        // 700 frames with a chunk of 300 read as 300, 300, 100 and then 0, which marks the end.
        const int n = static_cast<int>(std::min<std::int64_t>({maxFrames, chunk_, frames - pos_}));
        std::copy_n(pcm_->data() + pos_ * 2, n * 2, out);
        pos_ += n;
        return n;
    }
    bool Seek(std::int64_t frame) override {
        // Seeking to the frame count itself is allowed, and the next read gives 0. A refused seek
        // leaves the position alone.
        if (frame < 0 || frame > static_cast<std::int64_t>(pcm_->size() / 2)) return false;
        pos_ = frame;
        return true;
    }

private:
    std::shared_ptr<const std::vector<std::int16_t>> pcm_;
    int chunk_;
    std::int64_t pos_ = 0;
};

inline std::shared_ptr<platform::audio::SoundData> StreamOf(std::vector<std::int16_t> pcm, int rate = 44100, int chunk = 300) {
    auto shared = std::make_shared<const std::vector<std::int16_t>>(std::move(pcm));
    auto data = std::make_shared<platform::audio::SoundData>();
    data->rate = rate;
    data->frames = static_cast<std::int64_t>(shared->size() / 2);
    // The capture keeps the samples alive as long as the sound can be opened; each call starts a
    // new decoder at frame 0.
    data->openStream = [shared, chunk]() { return std::make_unique<VectorDecoder>(shared, chunk); };
    return data;
}

// Encodes interleaved stereo PCM as Ogg Vorbis (quality 0.5). False on failure.
inline bool WriteOgg(const std::string& path, const std::vector<std::int16_t>& stereo, int rate = 44100) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, 0.5f) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_packet header, comments, codebooks;
    // Vorbis needs its three header packets first, in this order. They are flushed before any
    // audio goes in, so that audio begins on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    auto writePage = [&] {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    };
    while (ogg_stream_flush(&os, &og)) writePage();
    // Moves every block the encoder has ready through analysis and bitrate management into pages.
    // Only filled pages are written here; a partly filled one waits for more packets or the final
    // flush.
    auto drain = [&] {
        ogg_packet op;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) writePage();
            }
        }
    };
    const int frames = static_cast<int>(stereo.size() / 2);
    for (int done = 0; done < frames;) {
        const int n = std::min(1024, frames - done);
        // The encoder takes one float array per channel, so the samples are split and scaled:
        // -16384 becomes -0.5.
        float** buf = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i) {
            buf[0][i] = stereo[2 * (done + i)] / 32768.0f;
            buf[1][i] = stereo[2 * (done + i) + 1] / 32768.0f;
        }
        vorbis_analysis_wrote(&vd, n);
        drain();
        done += n;
    }
    // A count of zero tells the encoder that the input has ended, so the next drain yields the
    // remaining blocks and marks the last packet.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) writePage();
    // The block and the analysis state refer to vi, so it is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

// A fresh directory that becomes the working directory for the test's lifetime.
class TempWorkDir {
public:
    TempWorkDir() {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/pelmark-audio-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~TempWorkDir() {
        // Leaves the directory before deleting it. The working directory belongs to the whole
        // process, so nested instances must end in reverse order.
        std::filesystem::current_path(old_);
        std::error_code ec;
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

}  // namespace audiotest
