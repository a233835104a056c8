/*
 * Turns console input events into a queue of PC keys. Polls, waits and discards all read the
 * console through service() first, so the queue is up to date and keeps the typed order. A stop
 * request takes precedence over keys still queued.
 */
#include "windows/console_keyboard.h"

#include <algorithm>

#include "host/keys.h"
#include "windows/key_events.h"

namespace kestrane::windows {

using namespace host;

void ConsoleKeyboard::service() {
  INPUT_RECORD records[64];
  for (;;) {
    DWORD waiting = 0;
    // ReadConsoleInputW would block on an empty input, so the count is asked for first.
    if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return;
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, static_cast<DWORD>(std::size(records)), &got) || got == 0) return;
    bool resized = false;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
      if (record.EventType != KEY_EVENT) continue;
      const std::optional<std::string> key = pcKeyOfEvent(record.Event.KeyEvent);
      if (!key) continue;
      // One event can stand for several presses: a repeat count of 3 queues three keys, and 0
      // counts as one.
      for (WORD n = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); n > 0; --n) {
        keys_.push_back(*key);
        if (keys::isEsc(*key)) ++escKeysTyped_;
      }
    }
    if (resized && resizeHandler_) resizeHandler_();
  }
}

// No value means a stop was requested; an empty string means no key is waiting.
std::optional<std::string> ConsoleKeyboard::pollKey() {
  if (waits_.stopRequested()) return std::nullopt;
  service();
  if (keys_.empty()) return std::string();
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::string> ConsoleKeyboard::waitKey() {
  for (;;) {
    std::optional<std::string> key = pollKey();
    if (!key || !key->empty()) return key;
    if (waits_.sleep(input_) == WaitResult::stopped) return std::nullopt;
  }
}

void ConsoleKeyboard::discardTyped() {
  // Events the console still holds are read first, or they would turn up as keys later. Esc keys
  // dropped here stay in the escKeysTyped_ total.
  service();
  keys_.clear();
}

int ConsoleKeyboard::escKeysHeld() const {
  return static_cast<int>(
      std::count_if(keys_.begin(), keys_.end(), [](const std::string& key) { return keys::isEsc(key); }));
}

}  // namespace kestrane::windows
