#pragma once
// A call that may take long and that Windows cannot watch itself (the
// spooler's calls, a write to a pipe, a blocking read of one, a call on a
// file of a network drive) is made on a thread of its own, and the program
// waits for its end through Waits, with the console's input and the
// termination event: an Esc or a termination request ends the wait as it
// ends every other. A call still unanswered after callGraceMs brings the
// world up to date first.
//
// A call whose wait was given up on is left behind: its thread is asked to
// cancel it (CancelSynchronousIo) and is not waited for; every later call
// of the same worker gives up at once, and the run ends. So that such a
// call touches nothing of the caller's when it ends after all, a call owns
// everything it reads and writes: the caller hands it copies, and takes its
// results from it only once it has ended.

#include <windows.h>

#include <functional>
#include <memory>

#include "host/wait_preparation.h"
#include "windows/waits.h"

namespace kestrane::windows {

class CallWorker {
 public:
  // How long a call may take before the world is brought up to date.
  static constexpr int callGraceMs = 50;
  // How long a call made after a termination request may take to be no
  // wait at all: a pipe with room takes its bytes at once then.
  static constexpr DWORD atOnceMs = 20;

  // `purpose` is how the waits see the end of each call (Waits::Purpose::
  // call, destination or share); `kind` what is brought up to date once a
  // call takes long.
  CallWorker(Waits& waits, Waits::Purpose purpose, host::WaitKind kind = host::WaitKind::unwatched)
      : waits_(waits), purpose_(purpose), kind_(kind) {}
  ~CallWorker();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  // Makes `call` on the worker's thread and waits for its end: true when it
  // ended, false when the wait was given up (the call is left behind). A
  // call met while one is under way (from what brings the world up to
  // date) is made here, directly.
  bool make(std::function<void()> call);

  // A call was given up on: every later one gives up at once.
  bool lost() const { return lost_; }

 private:
  struct Shared;
  static DWORD WINAPI serve(void* shared);
  bool start();
  void leaveBehind();

  Waits& waits_;
  Waits::Purpose purpose_;
  host::WaitKind kind_;
  std::shared_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;
  bool busy_ = false;
  bool lost_ = false;
};

}  // namespace kestrane::windows
