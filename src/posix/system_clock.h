#pragma once

#include <ctime>

#include "host/clock.h"

namespace kestrane::posix {

class SystemClock final : public host::Clock {
 public:
  host::Date today() override;

 private:
  host::Date cached_{1980, 1, 1};
  std::time_t validFrom_ = 0;
  std::time_t validUntil_ = 0;
};

}  // namespace kestrane::posix
