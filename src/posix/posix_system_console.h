#pragma once
// The operating system's console: standard output, written directly.

#include <functional>

#include "host/system_console.h"
#include "posix/interruptible_wait.h"

namespace kestrane::posix {

class PosixSystemConsole final : public host::SystemConsole {
 public:
  // A standard output that takes nothing (a pipe nobody reads) is waited
  // for through `waits`.
  explicit PosixSystemConsole(Waits& waits) : waits_(waits) {}

  // Runs before the first write: the display that shares standard output
  // writes out what it holds and hands the terminal over.
  void setBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

  void write(std::string_view bytes) override;
  bool redirected() override;

 private:
  Waits& waits_;
  std::function<void()> beforeFirstWrite_;
};

}  // namespace kestrane::posix
