#pragma once

#include <ctime>

#include "host/clock.h"

namespace kestrane::posix {

// The seconds of the clock are 64 bits wide on every target, 32-bit ARM
// too, so the date goes on past 2038-01-19.
static_assert(sizeof(std::time_t) >= 8, "std::time_t must hold dates past 2038");

// The local day a moment of the clock falls in: its date, and the moments
// it runs from (its midnight) and until (the next one).
struct LocalDay {
  host::Date date;
  std::time_t from;
  std::time_t until;
};

// The day of `seconds` since 1970-01-01 UTC in the local time zone. The day's
// bounds are both 0 when they do not hold the moment (a clock change at
// midnight, an odd time zone), so it is worked out again next time.
LocalDay localDayAt(std::time_t seconds);

class SystemClock final : public host::Clock {
 public:
  host::Date today() override;

 private:
  LocalDay day_{{1980, 1, 1}, 0, 0};
};

}  // namespace kestrane::posix
