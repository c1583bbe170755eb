/*
 * Has the kernel write the file out; data still in stdio's buffer is not covered.
 */
#include "platform/core/file_sync.h"

#include <unistd.h>

namespace platform::detail {

bool SyncFileToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

}  // namespace platform::detail
