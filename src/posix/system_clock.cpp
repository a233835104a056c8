#include "posix/system_clock.h"

#include <ctime>

namespace kestrane::posix {

using namespace host;

// The date is worked out once a day: a sheet asks for it for every record,
// and between midnights the answer is one clock read.
Date SystemClock::today() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec < validFrom_ || now.tv_sec >= validUntil_) {
    std::time_t seconds = now.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    cached_ = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    std::tm midnight = local;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    midnight.tm_isdst = -1;
    validFrom_ = std::mktime(&midnight);
    midnight.tm_mday += 1;
    midnight.tm_isdst = -1;
    validUntil_ = std::mktime(&midnight);
    if (validUntil_ <= now.tv_sec || validFrom_ > now.tv_sec) {
      // A clock change or an odd time zone: ask again next time.
      validFrom_ = validUntil_ = 0;
    }
  }
  return cached_;
}

}  // namespace kestrane::posix
