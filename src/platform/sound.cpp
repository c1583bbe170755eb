// Placeholder until the mixer lands: every sound fails to load, and the rules for -1 hold.
#include "platform/sound.h"

#include "platform/internal.h"

namespace platform {
void SetSoundLoadMode(SoundLoadMode) {}
Handle LoadSound(const char*, int) { return kInvalidHandle; }
int PlaySound(Handle, PlayType, bool) { return -1; }
int StopSound(Handle) { return -1; }
int SoundStatus(Handle) { return -1; }
int SetSoundVolume(Handle, int) { return -1; }
int SetSoundFrequency(Handle, int) { return -1; }
int SetSoundLoopPosition(Handle, int) { return -1; }
Handle DuplicateSound(Handle, int) { return kInvalidHandle; }
int ReleaseSound(Handle) { return -1; }
void ReleaseAllSounds() {}
}  // namespace platform

namespace platform::detail {
void AudioStart(bool, const std::string&) {}
void AudioFramePresented() {}
void AudioShutdown() {}
int ReleaseSoundHandle(Handle) { return -1; }
}  // namespace platform::detail
