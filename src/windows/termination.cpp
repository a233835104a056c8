#include "windows/termination.h"

#include <atomic>

namespace kestrane::host {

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
    case CTRL_C_EVENT: request(); return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      request();
      WaitForSingleObject(ended_, holdMs);
      return true;
    default: return false;
  }
}

}  // namespace kestrane::host
