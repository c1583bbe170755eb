#pragma once
#include "platform/handle.h"

namespace platform {

// The movie of an image loaded from a ".gif" file. Play starts, or resumes from the paused
// position; a movie that has reached its end starts over. Movie time follows presented frames.
int PlayMovie(Handle image);
int PauseMovie(Handle image);
// 1 playing, 0 not playing (paused, ended or never started), -1 invalid handle or not a movie.
int MovieStatus(Handle image);

}  // namespace platform
