#pragma once
// The operating system's console: standard output, written directly. On the
// console the bytes are shown as their code page 437 characters through the
// wide-character API (line ends and the bell act as such); to a file or pipe
// they go as they are.

#include <windows.h>

#include <functional>

#include "console/byte_sink.h"
#include "host/system_console.h"

namespace kestrane::windows {

class WindowsSystemConsole final : public host::SystemConsole {
 public:
  // `redirected`: where the bytes go when standard output is not the
  // console.
  WindowsSystemConsole(HANDLE input, HANDLE output, console::ByteSink& redirected)
      : input_(input), output_(output), redirected_(redirected) {}
  // Runs before the first write: the display that shares standard output
  // writes out what it holds and hands the console over.
  void setBeforeFirstWrite(std::function<void()> hook) { beforeFirstWrite_ = std::move(hook); }

  void write(std::string_view bytes) override;
  bool redirected() override;

 private:
  HANDLE input_;
  HANDLE output_;
  console::ByteSink& redirected_;
  std::function<void()> beforeFirstWrite_;
};

// The handle is a console's (input or screen buffer), not a file or pipe.
bool isConsole(HANDLE handle);

}  // namespace kestrane::windows
