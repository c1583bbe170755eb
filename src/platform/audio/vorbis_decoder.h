#pragma once
// Ogg Vorbis files through libvorbisfile.
#include <memory>
#include <string>

#include "platform/audio/pcm.h"

namespace platform::audio {

// The whole file decoded now; nullptr if it is missing or not Ogg Vorbis.
std::shared_ptr<SoundData> LoadVorbisIntoMemory(const std::string& path);
// Checks the file and reads its length now; each play decodes it anew while playing.
std::shared_ptr<SoundData> OpenVorbisStream(const std::string& path);
// One decoder over the file (nullptr on failure); rate and frames are filled in when given.
std::unique_ptr<PcmDecoder> OpenVorbisDecoder(const std::string& path, int* rate = nullptr,
                                              std::int64_t* frames = nullptr);

}  // namespace platform::audio
