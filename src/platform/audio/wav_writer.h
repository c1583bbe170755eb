#pragma once
// 44.1 kHz 16-bit stereo PCM into a WAV file; the header's sizes are filled in by Close. Every write
// is checked, so a full disk is known by the time Close answers.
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

    // False (with Error() saying why) when the file cannot be created.
    bool Open(const std::string& path, int rate, int channels);
    void Write(const std::int16_t* samples, std::size_t count);
    // True when the file open until now was written whole; else Error() says what went wrong first.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Error() const { return error_; }

  private:
    void WriteHeader();
    void Fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;  // empty while all is well
    int rate_ = 44100;
    int channels_ = 2;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace platform::audio
