#pragma once
// The whole run, from console set-up to the end. Returns the exit status,
// which is always 0.

#include "host/host.h"

namespace kestrane {

int runProgram(host::Host& host);

}  // namespace kestrane
