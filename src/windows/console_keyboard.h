#pragma once
// The keyboard of the Windows console: its key events as PC keys (see
// key_events.h), held in the order typed until a poll takes them. A change
// of the console's window size, which comes among the input events, has the
// screen drawn anew.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "host/keyboard.h"
#include "windows/waits.h"

namespace kestrane::windows {

class ConsoleKeyboard final : public host::Keyboard, public WatchedKeys {
 public:
  // `input` is the console's input handle; every sleep goes through `waits`,
  // which watch this keyboard for as long as it lives.
  ConsoleKeyboard(HANDLE input, Waits& waits) : input_(input), waits_(waits) { waits_.watchKeys(this); }
  ~ConsoleKeyboard() override { waits_.watchKeys(nullptr); }
  ConsoleKeyboard(const ConsoleKeyboard&) = delete;
  ConsoleKeyboard& operator=(const ConsoleKeyboard&) = delete;

  void setResizeHandler(std::function<void()> handler) { resizeHandler_ = std::move(handler); }

  std::optional<std::string> pollKey() override;
  std::optional<std::string> waitKey() override;
  void discardTyped() override;

  // WatchedKeys, for the other waits of the program.
  HANDLE inputHandle() const override { return input_; }
  void takeTyped() override { service(); }
  int escKeysHeld() const override;
  std::uint64_t escKeysTyped() const override { return escKeysTyped_; }

 private:
  // Reads the events the console holds, without waiting.
  void service();

  HANDLE input_;
  Waits& waits_;
  std::deque<std::string> keys_;
  std::uint64_t escKeysTyped_ = 0;
  std::function<void()> resizeHandler_;
};

}  // namespace kestrane::windows
