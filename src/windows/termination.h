#pragma once
// Termination requests: the console closed, the user logging off, the system
// shutting down (and Ctrl-C when the console's input is not the program's
// keyboard, as SIGINT on a terminal). They end the run as its normal end
// does, files closed in order: Windows runs the console's control handler on
// a thread of its own, which sets an event that every wait watches, then
// holds the process until the run has ended (Windows ends the process when
// the handler returns). Ctrl-Break is ignored.

#include <windows.h>

#include <atomic>

namespace kestrane::windows {

class Termination {
 public:
  // Makes the event; `handleConsoleEvents` installs the control handler
  // (one Termination at a time does).
  explicit Termination(bool handleConsoleEvents = false);
  ~Termination();
  Termination(const Termination&) = delete;
  Termination& operator=(const Termination&) = delete;

  // Signalled from the first request on, and never reset.
  HANDLE event() const { return event_; }
  bool requested() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }
  void request() { SetEvent(event_); }

  // The console's input is the program's keyboard, where Ctrl-C is a key.
  // A console that turns Ctrl-C into its control event all the same (Wine's
  // console on a terminal leaves the terminal's interrupt character on)
  // gets the key put back into its input.
  void takeCtrlCAsKey(HANDLE consoleInput) { ctrlCInput_ = consoleInput; }

  // The run has ended: a handler that holds the process lets it go.
  void runEnded() { SetEvent(ended_); }

  // What the control handler does with each event: true when the event is
  // handled here (not passed on to Windows' default handler, which ends the
  // process at once). Close, logoff and shutdown return only once the run
  // has ended, or after `holdMs`.
  bool onControlEvent(DWORD type, DWORD holdMs);

 private:
  HANDLE event_;
  HANDLE ended_;
  std::atomic<HANDLE> ctrlCInput_{nullptr};
  bool installed_ = false;
};

}  // namespace kestrane::windows
