#pragma once
// The program's waits on Windows. Every place where the program could sleep
// for long (the operator's next key, the next byte of redirected input)
// sleeps through Waits::sleep, and nowhere else. Before it sleeps the world
// is brought up to date (the registered WaitPreparers run); while it sleeps
// it watches, beside what it waits for, the termination event and the
// console's input. A termination request and the operator's Esc end the
// wait, and the run then ends as its normal end does; every other key typed
// meanwhile is kept, in order, for the key polls.
//
// Once a wait has been ended, every later wait only looks: it never sleeps.

#include <windows.h>

#include "host/wait_preparation.h"
#include "windows/termination.h"

namespace kestrane::windows {

using namespace host;

// What a wait needs of the console's keyboard.
class WatchedKeys {
 public:
  virtual ~WatchedKeys() = default;
  // Signalled while the console holds input events not yet read.
  virtual HANDLE inputHandle() const = 0;
  // Reads what the console holds; the keys stay held for the polls.
  virtual void takeTyped() = 0;
  // An Esc key is among the keys held.
  virtual bool escHeld() const = 0;
};

// How a wait ended, the one answer of every wait: `ready`, the handle is
// signalled (or the wait failed: the call that follows tells what is wrong);
// `nothing`, a sleep with a limit ended without it (the time passed, or a key
// that is not Esc woke it), and the caller looks again; `stopped`, a
// termination request or Esc.
enum class WaitResult { ready, nothing, stopped };

class Waits {
 public:
  // Every wait of the program goes through one Waits, handed by reference to
  // whatever may wait, at its construction.
  Waits(Termination& termination, WaitPreparation& preparation)
      : termination_(termination), preparation_(preparation) {}
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  // The keyboard whose Esc ends a wait: the console's, when standard input
  // is the console. Redirected input is not watched: its bytes are keys only
  // at the polls.
  void watchKeys(WatchedKeys* keys) { keys_ = keys; }
  Termination& termination() { return termination_; }
  WaitPreparation& preparation() { return preparation_; }

  // A termination was requested, or Esc ended a wait.
  bool stopRequested() const { return termination_.requested(); }

  // Runs the preparers for a call on a file that cannot be watched (a disk
  // file, the spooler).
  void beforeUnwatchedCall();

  // Brings the whole world up to date before a read that blocks until its
  // bytes come and that nothing can end (a pipe whose contents Windows
  // cannot tell).
  void beforeBlockingCall();

  // One sleep of at most `timeoutMs` (-1: no limit) until `handle` is
  // signalled (none: only the time, the termination and the keys). A handle
  // signalled at once is no wait: nothing is prepared.
  WaitResult sleep(HANDLE handle, int timeoutMs = -1);

  // Sleeps until `handle` is signalled or the wait is stopped (never
  // `nothing`).
  WaitResult untilReady(HANDLE handle);

 private:
  // Esc among the keys held: the run is to end, as on a termination request.
  bool escEnds();

  Termination& termination_;
  WaitPreparation& preparation_;
  WatchedKeys* keys_ = nullptr;
};

}  // namespace kestrane::windows
