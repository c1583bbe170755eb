#pragma once
// Writes that must be on the disk before a file is renamed over another (the remembered settings).
// platform/system/posix/file_sync.cpp; Windows does without (platform/system/windows/file_sync.cpp).
#include <cstdio>

namespace platform::detail {

// Waits until what was written to `file` (flushed already) is on the disk; false when it cannot be.
bool SyncFileToDisk(std::FILE* file);

}  // namespace platform::detail
