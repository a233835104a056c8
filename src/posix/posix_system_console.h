#pragma once
// The operating system's console: standard output, written directly.

#include <functional>

#include "host/system_console.h"

namespace kestrane::host {

class PosixSystemConsole final : public SystemConsole {
 public:
  // Runs before the first write: the display that shares standard output
  // writes out what it holds and hands the terminal over.
  void setBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

  void write(std::string_view bytes) override;
  bool redirected() override;

 private:
  std::function<void()> beforeFirstWrite_;
};

}  // namespace kestrane::host
