#pragma once
// Threads that work ahead for the game (decoding pictures, movies and music) run below the game
// thread, so that on a machine with few cores they never take its place while it builds a frame.
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform::detail {

// Called by a background thread on itself. Best effort: where it cannot be done nothing changes.
inline void LowerThisThreadsPriority() {
#if defined(__linux__)
    // On Linux the nice value belongs to the thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
}

}  // namespace platform::detail
