// Windows: the file is not forced to disk (the C runtime has no fsync); the rename still replaces the
// settings whole, old or new, unless the system itself goes down.
#include "platform/core/port.h"

namespace platform::detail {

bool SyncToDisk(std::FILE*) {
    return true;
}

}  // namespace platform::detail
