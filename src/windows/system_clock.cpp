/*
 * Reads the local calendar date from Windows anew on each call, keeping nothing.
 */
#include "windows/system_clock.h"

#include <windows.h>

namespace kestrane::windows {

using namespace host;

Date SystemClock::today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return Date{now.wYear, now.wMonth, now.wDay};
}

}  // namespace kestrane::windows
