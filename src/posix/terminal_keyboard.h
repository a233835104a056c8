#pragma once
// The keyboard of a terminal in raw mode: the bytes it sends, decoded into PC
// keys. A lone Esc is told from the start of an escape sequence by time: it
// is the Esc key when no byte follows within 25 ms.
//
// A poll that reads an Esc as the last byte there is decides it at once: the
// Esc may have waited long before the poll came (a sheet written to a slow
// disk), so the poll waits out the gap from its read for a byte that would
// make it a sequence, and only then returns. Every other poll returns at once.

#include <cstdint>
#include <functional>

#include "console/key_decoder.h"
#include "host/keyboard.h"
#include "posix/interruptible_wait.h"
#include "posix/signal_events.h"

namespace kestrane::posix {

// Nanoseconds of CLOCK_MONOTONIC.
std::int64_t monotonicNanoseconds();

class TerminalKeyboard final : public host::Keyboard, public WatchedKeys {
 public:
  static constexpr std::int64_t escapeGapNanoseconds = 25'000'000;

  // The keyboard sleeps through the program's waits, which watch it from
  // now on, for as long as it lives.
  TerminalKeyboard(int fd, Waits& waits, std::function<std::int64_t()> now = monotonicNanoseconds);
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  std::optional<std::string> pollKey() override;
  // With no key held, no Esc waiting for its gap and no input announced,
  // the answer is known without a look at the terminal.
  host::EscPoll pollForEsc() override {
    if (!decoder_.hasKey() && !decoder_.holdingEscape() && !events_.inputMayHaveCome() && !ended()) {
      return host::EscPoll::noEsc;
    }
    return host::Keyboard::pollForEsc();
  }
  std::optional<std::string> waitKey() override;
  void discardTyped() override;

  // WatchedKeys, for the other waits of the program.
  int fd() const override { return fd_; }
  void takeTyped() override { service(); }
  int escKeysHeld() override;
  std::uint64_t escKeysTyped() override {
    expireEscape();
    return decoder_.escKeysDecoded();
  }
  int gapLeftMs() override;

 private:
  bool ended() const { return inputEnded_ || events_.terminationRequested(); }
  // Reads what the terminal has sent, if anything, without waiting.
  void service();
  // Sleeps until the terminal sends something, at most timeoutMs (-1: no limit).
  void sleepFor(int timeoutMs);
  // Turns a held Esc whose gap has passed into a key.
  void expireEscape();

  int fd_;
  SignalEvents& events_;
  std::function<std::int64_t()> now_;
  Waits& waits_;
  console::KeyDecoder decoder_;
  std::int64_t escapeDeadline_ = 0;
  bool inputEnded_ = false;
};

}  // namespace kestrane::posix
