#pragma once
// The program's waits on Windows. Every place where the program could sleep
// for long (the operator's next key, the end of a call that may take long:
// see call_worker.h) sleeps through Waits::sleep, and nowhere else. Before it sleeps the world
// is brought up to date (the registered WaitPreparers run); while it sleeps
// it watches, beside what it waits for, the termination event and the
// console's input. A termination request and the operator's Esc end the
// wait, and the run then ends as its normal end does; every other key typed
// meanwhile is kept, in order, for the key polls.
//
// Once a wait has been ended, every later wait only looks: it never sleeps.

#include <windows.h>

#include <cstdint>

#include "host/esc_grace.h"
#include "host/wait_preparation.h"
#include "windows/termination.h"

namespace kestrane::windows {

// What a wait needs of the console's keyboard.
class WatchedKeys {
 public:
  virtual ~WatchedKeys() = default;
  // Signalled while the console holds input events not yet read.
  virtual HANDLE inputHandle() const = 0;
  // Reads what the console holds; the keys stay held for the polls.
  virtual void takeTyped() = 0;
  // How many Esc keys are among the keys held.
  virtual int escKeysHeld() const = 0;
  // How many Esc keys the console has sent since the start, taken by a poll
  // or still held.
  virtual std::uint64_t escKeysTyped() const = 0;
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
  Waits(Termination& termination, host::WaitPreparation& preparation)
      : termination_(termination), preparation_(preparation) {}
  Waits(const Waits&) = delete;
  Waits& operator=(const Waits&) = delete;

  // The keyboard whose Esc ends a wait: the console's, when standard input
  // is the console. Redirected input is not watched: its bytes are keys only
  // at the polls.
  void watchKeys(WatchedKeys* keys) { keys_ = keys; }
  Termination& termination() { return termination_; }
  host::WaitPreparation& preparation() { return preparation_; }

  // A termination was requested, or Esc ended a wait.
  bool stopRequested() const { return termination_.requested(); }

  enum class Purpose {
    ordinary,  // the world is brought up to date first
    // The end of a call made on a worker: the worker brings the world up
    // to date once the call has taken a moment; nothing is prepared here.
    call,
    // As `call`, for a call that hands the destination bytes: while a
    // sheet is written an Esc has its grace (the sheet is finished).
    destination,
    // As `call`, for a call on a file of a network drive, which may answer
    // in a moment: an Esc has its grace.
    share,
  };

  // Runs the preparers for a call that has not answered within a moment
  // (WaitKind::unwatched).
  void beforeUnwatchedCall();

  // One sleep of at most `timeoutMs` (-1: no limit) until `handle` is
  // signalled (none: only the time, the termination and the keys). A handle
  // signalled at once is no wait: nothing is prepared.
  WaitResult sleep(HANDLE handle, int timeoutMs = -1, Purpose purpose = Purpose::ordinary);

  // Sleeps until `handle` is signalled or the wait is stopped (never
  // `nothing`).
  WaitResult untilReady(HANDLE handle, Purpose purpose = Purpose::ordinary);

 private:
  bool givesGrace(Purpose purpose) const {
    return purpose == Purpose::share || (purpose == Purpose::destination && preparation_.writingSheet());
  }
  // For a wait that gives grace: the destination took bytes (or a call
  // answered) just now.
  void noteProgress();
  // For a wait that gives grace: true when the run is to end at once (a
  // termination request, a second Esc, or the grace passed without
  // progress after the Esc); otherwise lowers `timeoutMs` to the time left
  // of the grace, if an Esc was met.
  bool graceEnds(int& timeoutMs);
  // Esc among the keys held: the run is to end, as on a termination request.
  bool escEnds();
  // Ends the run at once, as a termination request does.
  bool endNow();

  Termination& termination_;
  host::WaitPreparation& preparation_;
  WatchedKeys* keys_ = nullptr;
  host::EscGrace grace_;
};

}  // namespace kestrane::windows
