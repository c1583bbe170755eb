#pragma once
#include "platform/handle.h"

namespace platform {

enum class SoundLoadMode { Memory = 0, Stream = 3 };
// Stays in force for every later load until changed.
void SetSoundLoadMode(SoundLoadMode mode);

// An Ogg Vorbis file; up to `buffers` overlapping plays of it (a further play restarts the oldest).
Handle LoadSound(const char* file, int buffers);

enum class PlayType { Once = 1, Loop = 3 };
int PlaySound(Handle sound, PlayType type, bool fromStart = true);
int StopSound(Handle sound);
// 1 playing, 0 not playing, -1 invalid handle.
int SoundStatus(Handle sound);
// 0..255 (the platform's scale); 0 or less silent, above 255 full.
int SetSoundVolume(Handle sound, int volume);
int SetSoundFrequency(Handle sound, int hz);
// A looping sound that reaches its end continues from here.
int SetSoundLoopPosition(Handle sound, int milliseconds);
// A new handle playing the same data independently (no copy of the data).
Handle DuplicateSound(Handle sound, int buffers);
int ReleaseSound(Handle sound);
void ReleaseAllSounds();

}  // namespace platform
