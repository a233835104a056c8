#pragma once
// Standard input when it is not a terminal: every poll takes its next byte,
// undecoded. A poll waits for that byte when it has not arrived yet (a pipe
// that pauses): a wait like any other, before which the world is brought up
// to date. At the end of the input (or when it cannot be read) the run ends.

#include "console/redirected_input.h"
#include "posix/interruptible_wait.h"
#include "posix/signal_events.h"

namespace kestrane::posix {

class RedirectedKeyboard final : public console::RedirectedInput {
 public:
  // Its waits are the program's.
  RedirectedKeyboard(int fd, Waits& waits) : fd_(fd), events_(waits.events()), waits_(waits) {}
  // Input is read in chunks; an ordinary file is left with its offset just
  // past the last byte a poll took, as if it had been read byte by byte, so
  // a program that reads it next finds the keys not taken. (Bytes of a pipe
  // read ahead and not taken are gone with the program.)
  ~RedirectedKeyboard() override;
  RedirectedKeyboard(const RedirectedKeyboard&) = delete;
  RedirectedKeyboard& operator=(const RedirectedKeyboard&) = delete;

  std::optional<std::string> pollKey() override;

 private:
  bool stopRequested() override { return events_.terminationRequested(); }

  int fd_;
  SignalEvents& events_;
  Waits& waits_;
};

}  // namespace kestrane::posix
