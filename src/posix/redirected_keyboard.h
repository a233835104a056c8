#pragma once
// Standard input when it is not a terminal: every poll takes its next byte,
// undecoded. A poll waits for that byte when it has not arrived yet (a pipe
// that pauses): a wait like any other, before which the world is brought up
// to date. At the end of the input (or when it cannot be read) the run ends.

#include <cstddef>
#include <cstdint>

#include "host/keyboard.h"
#include "posix/interruptible_wait.h"
#include "posix/signal_events.h"

namespace kestrane::posix {

class RedirectedKeyboard final : public host::Keyboard {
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
  // A byte already read is told from Esc where it lies.
  host::EscPoll pollForEsc() override {
    if (next_ < filled_ && !ended_ && !events_.terminationRequested()) {
      return buffer_[next_++] == keys::esc ? host::EscPoll::esc : host::EscPoll::noEsc;
    }
    return host::Keyboard::pollForEsc();
  }
  std::optional<std::string> waitKey() override { return pollKey(); }
  // The bytes of the input are what the operator "typed" in advance; none
  // of them is dropped.
  void discardTyped() override {}

 private:
  int fd_;
  SignalEvents& events_;
  Waits& waits_;
  std::uint8_t buffer_[4096];
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace kestrane::posix
