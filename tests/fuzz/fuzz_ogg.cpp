// The Ogg Vorbis loading path on arbitrary bytes: decoded into memory as the memory load mode does,
// and opened as a stream whose plays decode while seeking to the loop start and back.
#include <cstdint>
#include <vector>

#include "platform/audio/vorbis_decoder.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::TempPath(".ogg");
    if (!fuzz::WriteFile(path, data, size)) return 0;
    auto memory = platform::audio::LoadVorbisIntoMemory(path);
    if (memory && memory->pcm.size() != static_cast<std::size_t>(memory->frames) * 2) __builtin_trap();
    auto stream = platform::audio::OpenVorbisStream(path);
    if (!stream || !stream->openStream) return 0;
    auto decoder = stream->openStream();
    if (!decoder) return 0;
    std::vector<std::int16_t> buffer(2 * 1024);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 64; ++i) {
            if (decoder->Read(buffer.data(), 1024) <= 0) break;
        }
        decoder->Seek(round == 0 ? stream->frames / 2 : 0);
    }
    return 0;
}
