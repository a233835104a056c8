#include "posix/system_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kestrane::posix {
namespace {

// The local time zone set for one test, and the one before put back after.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Moments around the end of signed and unsigned 32-bit seconds, in UTC and
// in a zone west of it, where the same moment is still the day before.
TEST(LocalDayTest, TheDayOfAMomentPast2038IsItsCalendarDay) {
  struct Case {
    const char* zone;
    std::int64_t seconds;
    host::Date date;
    std::int64_t from;
    std::int64_t until;
  };
  const Case cases[] = {
      {"UTC0", 2147483647, {2038, 1, 19}, 2147472000, 2147558400},                    // 2038-01-19 03:14:07
      {"UTC0", 2147483648, {2038, 1, 19}, 2147472000, 2147558400},                    // 2038-01-19 03:14:08
      {"UTC0", 2147558400, {2038, 1, 20}, 2147558400, 2147644800},                    // 2038-01-20 00:00:00
      {"UTC0", 4294967296, {2106, 2, 7}, 4294944000, 4295030400},                     // 2106-02-07 06:28:16
      {"EST5EDT,M3.2.0,M11.1.0", 2147483648, {2038, 1, 18}, 2147403600, 2147490000},  // 22:14:08 EST
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
    const TimeZone zone(c.zone);
    const LocalDay day = localDayAt(static_cast<std::time_t>(c.seconds));
    EXPECT_EQ(day.date.year, c.date.year);
    EXPECT_EQ(day.date.month, c.date.month);
    EXPECT_EQ(day.date.day, c.date.day);
    EXPECT_EQ(static_cast<std::int64_t>(day.from), c.from);
    EXPECT_EQ(static_cast<std::int64_t>(day.until), c.until);
  }
}

}  // namespace
}  // namespace kestrane::posix
