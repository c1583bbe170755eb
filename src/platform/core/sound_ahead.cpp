#include "platform/core/sound_ahead.h"

#include <map>

#include "platform/core/core_parts.h"
#include "platform/core/read_ahead.h"

namespace platform::detail {
namespace {

ReadAheadStore<audio::VorbisInfo>& Readings() {
    static ReadAheadStore<audio::VorbisInfo> readings{audio::ReadVorbisInfo, "reading the headers of"};
    return readings;
}

// A run of only what the rules read reads nothing ahead: each file's headers once a run instead.
std::map<std::string, audio::VorbisInfo>& Kept() {
    static std::map<std::string, audio::VorbisInfo> kept;
    return kept;
}

}  // namespace

void ReadSoundsAhead() {
    Readings().ReadDataFilesAhead("sound", ".ogg");
}

audio::VorbisInfo SoundFileInfo(const std::string& path) {
    if (RulesOnly()) {
        auto it = Kept().find(path);
        if (it == Kept().end()) it = Kept().emplace(path, audio::ReadVorbisInfo(path)).first;
        return it->second;
    }
    std::optional<audio::VorbisInfo> info = Readings().Take(path);
    return info ? *info : audio::ReadVorbisInfo(path);
}

void ForgetSounds() {
    Readings().Clear();
    Kept().clear();
}

}  // namespace platform::detail
