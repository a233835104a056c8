#include "windows/system_clock.h"

#include <windows.h>

namespace kestrane::host {

Date SystemClock::today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

}  // namespace kestrane::host
