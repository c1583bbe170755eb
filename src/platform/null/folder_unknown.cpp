// The unit tests' null back end does not look for the running program's folder: the data
// directories are then the working directory and those fixed at build time, whatever folder the
// test program was built in.
#include <string>

#include "platform/core/backend.h"

namespace platform::detail {

const std::string& ExecutableDir() {
    static const std::string unknown;
    return unknown;
}

}  // namespace platform::detail
