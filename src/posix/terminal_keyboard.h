#pragma once
// The keyboard of a terminal in raw mode: the bytes it sends, decoded into PC
// keys. A lone Esc is told from the start of an escape sequence by time: it
// is the Esc key when no byte follows within 25 ms.

#include <cstdint>
#include <functional>

#include "host/keyboard.h"
#include "console/key_decoder.h"
#include "posix/signal_events.h"

namespace kestrane::host {

// Nanoseconds of CLOCK_MONOTONIC.
std::int64_t monotonicNanoseconds();

class TerminalKeyboard final : public Keyboard {
 public:
  static constexpr std::int64_t escapeGapNanoseconds = 25'000'000;

  TerminalKeyboard(int fd, SignalEvents& events,
                   std::function<std::int64_t()> now = monotonicNanoseconds);

  std::optional<std::string> pollKey() override;
  std::optional<std::string> waitKey() override;
  void discardTyped() override;

 private:
  bool ended() const { return inputEnded_ || events_.terminationRequested(); }
  // Sleeps in poll(2) for at most timeoutMs (0: not at all, -1: no limit),
  // then reads what the terminal has sent.
  void service(int timeoutMs);
  // Turns a held Esc whose gap has passed into a key.
  void expireEscape();

  int fd_;
  SignalEvents& events_;
  std::function<std::int64_t()> now_;
  KeyDecoder decoder_;
  std::int64_t escapeDeadline_ = 0;
  bool inputEnded_ = false;
};

}  // namespace kestrane::host
