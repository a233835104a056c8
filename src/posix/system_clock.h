#pragma once

#include <ctime>

#include "host/clock.h"

namespace kestrane::posix {

using namespace host;

class SystemClock final : public Clock {
 public:
  Date today() override;

 private:
  Date cached_{1980, 1, 1};
  std::time_t validFrom_ = 0;
  std::time_t validUntil_ = 0;
};

}  // namespace kestrane::posix
