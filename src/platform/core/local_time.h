#pragma once
// The calendar time of the player's time zone, for names the player reads (F12's screenshots). Each
// system's C library spells this differently: platform/system/{posix,windows}/local_time.cpp.
#include <ctime>

namespace platform::detail {

std::tm LocalTime(std::time_t when);

}  // namespace platform::detail
