#pragma once
// Today's date by Windows' local time.

#include "host/clock.h"

namespace kestrane::windows {

class SystemClock final : public host::Clock {
 public:
  host::Date today() override;
};

}  // namespace kestrane::windows
