#pragma once
#include "platform/system.h"

// The whole program: set-up, the frame loop, shutdown. Both entry points run it.
// maxPasses < 0 runs until the window closes. Returns the process exit code: 0 when the loop
// ended, 1 when the platform could not start (the cause is printed on stderr).
int RunPelmark(const platform::StartOptions& options, long maxPasses = -1);
