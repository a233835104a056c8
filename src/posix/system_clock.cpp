#include "posix/system_clock.h"

#include <ctime>

namespace kestrane::posix {

LocalDay localDayAt(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalDay day{host::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, 0, 0};
  std::tm midnight = local;
  midnight.tm_hour = 0;
  midnight.tm_min = 0;
  midnight.tm_sec = 0;
  midnight.tm_isdst = -1;
  day.from = std::mktime(&midnight);
  midnight.tm_mday += 1;
  midnight.tm_isdst = -1;
  day.until = std::mktime(&midnight);
  if (day.until <= seconds || day.from > seconds) day.from = day.until = 0;
  return day;
}

// The date is worked out once a day: a sheet asks for it for every record,
// and between midnights the answer is one clock read.
host::Date SystemClock::today() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < day_.from || now.tv_sec >= day_.until) day_ = localDayAt(now.tv_sec);
  return day_.date;
}

}  // namespace kestrane::posix
