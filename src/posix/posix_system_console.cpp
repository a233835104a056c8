#include "posix/posix_system_console.h"

#include <unistd.h>

#include "posix/interruptible_wait.h"

namespace kestrane::posix {

using namespace host;

void PosixSystemConsole::write(std::string_view bytes) {
  if (beforeFirstWrite_) {
    auto hook = std::move(beforeFirstWrite_);
    beforeFirstWrite_ = nullptr;
    hook();
  }
  writeWhenReady(STDOUT_FILENO, bytes, waits_);
}

bool PosixSystemConsole::redirected() { return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO); }

}  // namespace kestrane::posix
