#pragma once
// Where a display's bytes go: a file descriptor in the program, a string in
// tests.

#include <string_view>

#include "console/byte_sink.h"
#include "posix/interruptible_wait.h"

namespace kestrane::posix {

using OutputPort = console::ByteSink;

// The bytes go through the one write loop, writeWhenReady(): a termination
// request or Esc ends a wait for the descriptor
// (a pipe that nobody reads): what is not sent then is dropped. What goes out
// here is the screen itself, so the wait prepares nothing.
class FdOutputPort : public OutputPort {
 public:
  FdOutputPort(int fd, Waits& waits) : fd_(fd), waits_(waits) {}
  void send(std::string_view bytes) override;
  int fd() const { return fd_; }

 private:
  int fd_;
  Waits& waits_;
};

}  // namespace kestrane::posix
