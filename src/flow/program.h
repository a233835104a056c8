#pragma once
// The whole run, from console set-up to the end. Returns the exit status the
// program ends with: always 0, after the listing, after Esc and through the
// error trap.

#include "host/host.h"

namespace kestrane::flow {

int runProgram(host::Host& host);

}  // namespace kestrane::flow
