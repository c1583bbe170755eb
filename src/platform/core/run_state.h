#pragma once
// State the platform's own parts share, portable and SDL alike. Not for game code.
#include <cstdint>
#include <string>

#include "platform/system.h"

namespace platform::detail {

// The options of the current run (defaults for the real game).
const StartOptions& Options();

// Directory of the running executable with a trailing '/', or "" when unknown (SDL side).
const std::string& ExecutableDir();

// Seeds the one random source (random.cpp).
void SeedRandom(unsigned seed);

// Trace file life (trace.cpp). Open returns false with a reason when the file cannot be written.
// Close returns false when some of the trace could not be written (the cause was printed on stderr).
bool TraceOpen(const std::string& path, const std::vector<std::string>& ops, std::string* error);
bool TraceClose();
// Index of the last pass whose line was ended, -1 before the first.
int LastEndedPass();

// Reads the back buffer as 0xAARRGGBB pixels, width * height of the screen mode (tests and
// screenshots); false before Start.
bool ReadBackBuffer(std::uint32_t* pixels);

}  // namespace platform::detail
