#pragma once
// 44.1 kHz 16-bit stereo PCM into a WAV file; the header's sizes are filled in by Close.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::audio {

class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter() { Close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int rate, int channels);
    void Write(const std::int16_t* samples, std::size_t count);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    void WriteHeader();

    std::FILE* file_ = nullptr;
    int rate_ = 44100;
    int channels_ = 2;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace platform::audio
