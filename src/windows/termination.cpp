#include "windows/termination.h"

namespace kestrane::windows {

namespace {

std::atomic<Termination*> handling{nullptr};

// Windows gives a handler some 5 seconds for a close before it ends the
// process anyway; the run's end takes far less.
constexpr DWORD closeHoldMs = 4500;

BOOL WINAPI controlHandler(DWORD type) {
  Termination* termination = handling.load();
  if (termination == nullptr) return FALSE;
  return termination->onControlEvent(type, closeHoldMs) ? TRUE : FALSE;
}

// Ctrl-C as the console's key event: the C key with Ctrl, character 3.
void putCtrlCKey(HANDLE input) {
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.wVirtualScanCode = 46;
    key.uChar.UnicodeChar = 3;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
}

}  // namespace

Termination::Termination(bool handleConsoleEvents)
    : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (handleConsoleEvents) {
    handling.store(this);
    installed_ = SetConsoleCtrlHandler(controlHandler, TRUE) != 0;
  }
}

Termination::~Termination() {
  if (installed_) SetConsoleCtrlHandler(controlHandler, FALSE);
  Termination* self = this;
  handling.compare_exchange_strong(self, nullptr);
  runEnded();
  // A handler still holding the process may be waiting on them: the
  // handles go with the process then.
  if (installed_) return;
  CloseHandle(event_);
  CloseHandle(ended_);
}

bool Termination::onControlEvent(DWORD type, DWORD holdMs) {
  switch (type) {
    case CTRL_BREAK_EVENT: return true;  // ignored
    case CTRL_C_EVENT:
      if (const HANDLE input = ctrlCInput_.load(); input != nullptr) {
        putCtrlCKey(input);
      } else {
        request();
      }
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      request();
      WaitForSingleObject(ended_, holdMs);
      return true;
    default: return false;
  }
}

}  // namespace kestrane::windows
