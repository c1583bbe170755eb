#pragma once
// Files the game writes whole (the settings, the board's keys and outbox): never half-written.
#include <string>

namespace platform::detail {

// Makes the folder `path` goes in when it is missing; false with the reason when it cannot.
bool MakeFolderFor(const std::string& path, std::string* error);

// Writes `text` as the whole of `path`: into a temporary file of this writer's own beside it (two
// writers at once each have theirs, and the rename stays on one disk), synced to disk, then renamed
// over it, so `path` is the old file or the new one. `ownerOnly`: the file is kept to the user
// (KeepToOwner) before anything is written to it. On failure the temporary file goes.
bool WriteWholeFile(const std::string& path, const std::string& text, bool ownerOnly, std::string* error);

}  // namespace platform::detail
