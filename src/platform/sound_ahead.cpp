/*
 * Hands the sound folder's .ogg files to a read-ahead store for their headers, once until the
 * store is cleared. A lookup takes its file's reading from there and reads the headers on the spot
 * when the store yields none.
 */
#include "platform/sound_ahead.h"

#include <vector>

#include "platform/internal.h"
#include "platform/read_ahead.h"

namespace platform::detail {
namespace {

struct Store {
    ReadAheadStore<audio::VorbisInfo> readings{audio::ReadVorbisInfo, "reading the headers of"};
    bool prefetched = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void PrefetchSounds() {
    Store& store = TheStore();
    if (store.prefetched) return;
    store.prefetched = true;
    std::vector<std::string> paths;
    for (const std::string& name : DataFilesIn("sound", ".ogg"))
        paths.push_back(ResolveDataPath(name.c_str()));
    store.readings.Prefetch(paths);
}

audio::VorbisInfo SoundFileInfo(const std::string& path) {
    std::optional<audio::VorbisInfo> info = TheStore().readings.Take(path);
    return info ? *info : audio::ReadVorbisInfo(path);
}

void ForgetSounds() {
    Store& store = TheStore();
    store.readings.Clear();
    // Without this reset the next PrefetchSounds would return at once and leave the store empty.
    store.prefetched = false;
}

}  // namespace platform::detail
