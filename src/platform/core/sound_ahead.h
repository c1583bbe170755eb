#pragma once
// Sounds' headers read ahead. Loading a sound reads its file's headers now (decoding happens in the
// background): a fraction of a millisecond for each Ogg Vorbis file, and the play scene loads a
// dozen in the frame it starts. Once the first frame is shown, the headers of every "sound/*.ogg"
// of the data directories are read in the background (platform/core/read_ahead.h); a load takes them.
#include <string>

#include "platform/audio/vorbis_decoder.h"

namespace platform::detail {

// Queues the reading ahead of every sound of the data directories (once; later calls do nothing).
void ReadSoundsAhead();

// What the headers of `path` (a resolved data path) say: read ahead, or read now.
audio::VorbisInfo SoundFileInfo(const std::string& path);

// Forgets what was read ahead (shutdown, after the background work has stopped).
void ForgetSounds();

}  // namespace platform::detail
