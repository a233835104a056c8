#include "flow/run_state.h"

namespace kestrane {

namespace {
void closeBoardFiles(RunState& run) noexcept {
  if (run.channel2) run.channel2->close();
  if (run.channel1) run.channel1->close();
}
}  // namespace

void closeChannels(RunState& run) {
  try {
    run.channel3.closeChannel();
  } catch (...) {
    closeBoardFiles(run);
    throw;
  }
  closeBoardFiles(run);
}

}  // namespace kestrane
