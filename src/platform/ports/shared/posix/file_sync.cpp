/*
 * Syncs or restricts an open stream through its descriptor; callers must fflush before SyncToDisk.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/port.h"

namespace platform::detail {

bool SyncToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

bool KeepToOwner(std::FILE* file) {
    return fchmod(fileno(file), 0600) == 0;
}

}  // namespace platform::detail
