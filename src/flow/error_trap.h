#pragma once
// The error trap (steps 4000 to 4030): one message on the screen for any
// failure, then every open file closed.

#include "base/failure.h"
#include "flow/run_state.h"

namespace kestrane::flow {

void runErrorTrap(RunState& run, const base::Failure& failure);

// The place of a failure as the second-failure message shows it: the first
// failure's error code and step label, as hexadecimal "CCCC:LLLL".
std::string failurePlace(const base::Failure& failure);

}  // namespace kestrane::flow
