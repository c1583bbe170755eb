/*
 * Writes 16-bit samples behind a 44-byte header that is written twice. Open puts down a header
 * with a data size of zero to reserve its place, Write appends samples and counts their bytes, and
 * Close goes back to fill in the sizes. The first failure is kept in error_, stops further writing
 * and decides what Close returns.
 */
#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::audio {
namespace {

// Lowest byte first on any machine, as WAV requires: 0x01020304 is stored as 04 03 02 01.
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

void WavWriter::Fail(const char* what) {
    // Must run right after the failed call, before another one changes errno. Later errors do not
    // replace the first.
    if (error_.empty()) error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

bool WavWriter::Open(const std::string& path, int rate, int channels) {
    Close();
    path_ = path;
    error_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        Fail("cannot write");
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    dataBytes_ = 0;
    WriteHeader();
    return true;
}

void WavWriter::WriteHeader() {
    // A WAV file holds at most 4 GiB; a longer run keeps the largest size the header can say.
    const std::uint32_t data =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                           ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                           0,   0,   0,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 header bytes count along with
    // the data.
    Put32(h + 4, 36 + data);
    Put16(h + 22, static_cast<std::uint16_t>(channels_));
    Put32(h + 24, static_cast<std::uint32_t>(rate_));
    Put32(h + 28, static_cast<std::uint32_t>(rate_ * channels_ * 2));
    Put16(h + 32, static_cast<std::uint16_t>(channels_ * 2));
    Put32(h + 40, data);
    // This leaves the file position at byte 44, right for the first samples; calling it between
    // writes would make the next ones overwrite the start of the data.
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        Fail("cannot write");
    }
}

void WavWriter::Write(const std::int16_t* samples, std::size_t count) {
    if (!file_ || !error_.empty()) return;
    unsigned char buf[4096];
    std::size_t done = 0;
    while (done < count) {
        // count is in single samples, not frames; up to 2048 are converted per pass.
        const std::size_t n = std::min<std::size_t>(count - done, sizeof buf / 2);
        for (std::size_t i = 0; i < n; ++i) Put16(buf + 2 * i, static_cast<std::uint16_t>(samples[done + i]));
        if (std::fwrite(buf, 1, n * 2, file_) != n * 2) {
            Fail("cannot write");
            return;
        }
        done += n;
    }
    dataBytes_ += count * 2;
}

bool WavWriter::Close() {
    if (!file_) return true;  // nothing open: nothing lost
    if (error_.empty()) WriteHeader();
    // Flushing brings out errors on data still buffered.
    if (std::fflush(file_) != 0 || std::ferror(file_)) Fail("cannot write");
    if (std::fclose(file_) != 0) Fail("cannot finish");
    file_ = nullptr;
    return error_.empty();
}

}  // namespace platform::audio
