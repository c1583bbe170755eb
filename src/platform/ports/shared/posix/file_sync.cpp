#include <unistd.h>

#include "platform/core/system_specific.h"

namespace platform::detail {

bool SyncToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

}  // namespace platform::detail
