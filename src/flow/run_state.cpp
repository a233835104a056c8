#include "flow/run_state.h"

namespace kestrane::flow {

using namespace console;

namespace {
void closeBoardFiles(RunState& run) noexcept {
  if (run.supplementFile) run.supplementFile->close();
  if (run.usersFile) run.usersFile->close();
}
}  // namespace

void closeOpenFiles(RunState& run) {
  try {
    run.output.closeChannel();
  } catch (...) {
    closeBoardFiles(run);
    throw;
  }
  closeBoardFiles(run);
}

}  // namespace kestrane::flow
