#pragma once
// The record loop (steps 1000 to 1540): opens USERS.DAT, USERS.SUP and the
// output channel, lists every user record, and closes them again.

#include "flow/run_state.h"

namespace kestrane::flow {

void runRecordLoop(RunState& run);

}  // namespace kestrane::flow
