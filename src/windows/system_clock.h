#pragma once
// Today's date by Windows' local time.

#include "host/clock.h"

namespace kestrane::windows {

using namespace host;

class SystemClock final : public Clock {
 public:
  Date today() override;
};

}  // namespace kestrane::windows
