#include "platform/core/file_sync.h"

namespace platform::detail {

// The settings have always gone to the disk in Windows' own time.
bool SyncFileToDisk(std::FILE*) {
    return true;
}

}  // namespace platform::detail
