#pragma once
// How the parts of the null back end meet (run.cpp, devices.cpp). Not for the core: what the core
// asks of a back end is in platform/core/backend.h.

namespace platform::detail {

// Hands the core the pointer's move to where WarpPointer put it, as a window system reports it with
// the next events (devices.cpp); nothing when it has not been moved since.
void DeliverPointerWarp();

}  // namespace platform::detail
