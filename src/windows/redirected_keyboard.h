#pragma once
// Standard input when it is not the console: every poll takes its next byte,
// undecoded. A poll waits for that byte when it has not arrived yet (a pipe
// that pauses): a wait like any other, before which the world is brought up
// to date. At the end of the input (or when it cannot be read) the run ends.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "host/keyboard.h"
#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;

class RedirectedKeyboard final : public Keyboard {
 public:
  RedirectedKeyboard(HANDLE input, Waits& waits);
  // An ordinary file is left with its position just past the last byte a
  // poll took, as if it had been read byte by byte.
  ~RedirectedKeyboard() override;
  RedirectedKeyboard(const RedirectedKeyboard&) = delete;
  RedirectedKeyboard& operator=(const RedirectedKeyboard&) = delete;

  std::optional<std::string> pollKey() override;
  EscPoll pollForEsc() override {
    if (next_ < filled_ && !ended_ && !waits_.stopRequested()) {
      return buffer_[next_++] == keys::esc ? EscPoll::esc : EscPoll::noEsc;
    }
    return Keyboard::pollForEsc();
  }
  std::optional<std::string> waitKey() override { return pollKey(); }
  // The bytes of the input are what the operator "typed" in advance; none
  // of them is dropped.
  void discardTyped() override {}

 private:
  // Reads the next bytes, waiting for a pipe that has none yet; false at
  // the end of the input or when the wait was stopped.
  bool fill();

  // A pipe with nothing in it is looked at again after this long: a pipe's
  // handle cannot be waited on. A pipe whose contents Windows cannot tell is
  // read at once, blocking until bytes come.
  static constexpr int pipeLookMs = 10;

  HANDLE input_;
  Waits& waits_;
  bool pipe_ = false;
  bool disk_ = false;
  std::uint8_t buffer_[4096];
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace kestrane::windows
