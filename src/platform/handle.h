#pragma once
// Handles the game holds: plain ints, -1 for "failed to load". Every operation given -1, or a
// handle that has been released, does nothing; a status query on one answers -1.
namespace platform {
using Handle = int;
inline constexpr Handle kInvalidHandle = -1;
}  // namespace platform
