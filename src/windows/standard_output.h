#pragma once
// Standard output when it is not the console (a file, a pipe, a device):
// the transcript's bytes and the system console's lines go out here. A
// file on a disk takes its bytes at once; a pipe or a character device may
// take nothing for long, so each write to one is a long call (call_worker.h),
// waited for with the console's input and the termination event: Esc or a
// termination request ends the wait (what was not taken then is dropped,
// and nothing more goes out), and while a sheet is written an Esc is held
// as long as the bytes go.

#include <windows.h>

#include <string_view>

#include "console/byte_sink.h"
#include "windows/call_worker.h"
#include "windows/waits.h"

namespace kestrane::windows {

class StandardOutput final : public console::ByteSink {
 public:
  StandardOutput(HANDLE output, Waits& waits);
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  void send(std::string_view bytes) override;

  // The most one write hands over: each write that ends is progress.
  static constexpr std::size_t chunk = 4096;

 private:
  HANDLE output_;
  bool watched_;  // a pipe or a character device
  // The screen itself on its way: nothing is brought up to date meanwhile.
  CallWorker writes_;
};

// Writes all of `bytes` to a handle that takes them at once; false when it
// fails.
bool writeAllTo(HANDLE output, std::string_view bytes);

}  // namespace kestrane::windows
