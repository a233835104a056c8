/*
 * Sends bytes straight to descriptor 1, running a pending hook first.
 */
#include "posix/posix_system_console.h"

#include <unistd.h>

#include "posix/output_port.h"

namespace kestrane::host {

void PosixSystemConsole::write(std::string_view bytes) {
  if (beforeFirstWrite_) {
    // Emptied before the call, so a hook that itself writes here is not run again.
    auto hook = std::move(beforeFirstWrite_);
    beforeFirstWrite_ = nullptr;
    hook();
  }
  writeAll(STDOUT_FILENO, bytes);
}

bool PosixSystemConsole::redirected() { return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO); }

}  // namespace kestrane::host
