#include <unistd.h>

#include "platform/core/port.h"

namespace platform::detail {

bool SyncToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

}  // namespace platform::detail
