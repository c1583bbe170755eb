/*
 * Converts to local calendar time in the caller's own buffer, so threads need no lock.
 */
#include <ctime>

#include "platform/core/port.h"

namespace platform::detail {

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace platform::detail
