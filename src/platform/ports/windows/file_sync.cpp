// Windows: the file is not forced to disk (the C runtime has no fsync); the rename still replaces the
// settings whole, old or new, unless the system itself goes down. A private file needs nothing of its
// own: it lives in the user's data folder (%APPDATA%), which only that user (and the administrators)
// may read.
#include "platform/core/port.h"

namespace platform::detail {

bool SyncToDisk(std::FILE*) {
    return true;
}

bool KeepToOwner(std::FILE*) {
    return true;
}

}  // namespace platform::detail
