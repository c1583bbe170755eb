/*
 * Keeps one store of Ogg Vorbis header readings, which a background pass over the sound files
 * fills; a lookup takes its entry from there, or parses the file on the spot.
 */
#include "platform/core/sound_ahead.h"

#include "platform/core/core_parts.h"
#include "platform/core/read_ahead.h"

namespace platform::detail {
namespace {

ReadAheadStore<audio::VorbisInfo>& Readings() {
    static ReadAheadStore<audio::VorbisInfo> readings{audio::ReadVorbisInfo, "reading the headers of"};
    return readings;
}

}  // namespace

void ReadSoundsAhead() {
    Readings().ReadDataFilesAhead("sound", ".ogg");
}

audio::VorbisInfo SoundFileInfo(const std::string& path) {
    std::optional<audio::VorbisInfo> info = Readings().Take(path);
    return info ? *info : audio::ReadVorbisInfo(path);
}

void ForgetSounds() {
    Readings().Clear();
}

}  // namespace platform::detail
