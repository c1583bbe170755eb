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

// What a sound file's headers say, read (and the file closed again) ahead of loading it: opening an
// Ogg Vorbis file unpacks its codebooks, a fraction of a millisecond a file, too much for the frame
// in which a scene loads a dozen sounds.
struct VorbisInfo {
    bool readable = false;  // Ogg Vorbis with a usable rate
    int rate = 0;
    std::int64_t frames = 0;  // 0 when the file does not say
};
VorbisInfo ReadVorbisInfo(const std::string& path);
// A streamed sound of a file whose headers were read already (as OpenVorbisStream, without opening
// the file again).
std::shared_ptr<SoundData> VorbisStreamOf(const std::string& path, const VorbisInfo& info);
// A decoder that opens the file on its first read, on whichever thread reads it (a file that cannot
// be opened then reads as a damaged stream: nothing).
std::unique_ptr<PcmDecoder> OpenVorbisDecoderOnFirstRead(const std::string& path);

}  // namespace platform::audio
