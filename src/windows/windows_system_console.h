#pragma once
// The operating system's console: standard output, written directly. On the
// console the bytes are shown as their code page 437 characters through the
// wide-character API (line ends and the bell act as such); to a file or pipe
// they go as they are.

#include <windows.h>

#include <functional>

#include "host/system_console.h"

namespace kestrane::windows {

using namespace host;

class WindowsSystemConsole final : public SystemConsole {
 public:
  WindowsSystemConsole(HANDLE input, HANDLE output) : input_(input), output_(output) {}
  // Runs before the first write: the display that shares standard output
  // writes out what it holds and hands the console over.
  void setBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

  void write(std::string_view bytes) override;
  bool redirected() override;

 private:
  HANDLE input_;
  HANDLE output_;
  std::function<void()> beforeFirstWrite_;
};

// The handle is a console's (input or screen buffer), not a file or pipe.
bool isConsole(HANDLE handle);

}  // namespace kestrane::windows
