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
#include <optional>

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

  // `prepare`: what is brought up to date once a call takes long; none for
  // the calls that take the screen itself on its way.
  explicit CallWorker(Waits& waits, std::optional<host::WaitKind> prepare = host::WaitKind::unwatched)
      : waits_(waits), prepare_(prepare) {}
  ~CallWorker();
  CallWorker(const CallWorker&) = delete;
  CallWorker& operator=(const CallWorker&) = delete;

  // Makes `call` on the worker's thread and waits for its end: true when it
  // ended, false when the wait was given up (the call is left behind). A
  // call met while one is under way (from what brings the world up to
  // date) is made here, directly.
  // `purpose` is how the waits see its end (Waits::Purpose::call,
  // destination or share).
  bool make(std::function<void()> call, Waits::Purpose purpose = Waits::Purpose::call);

  // A call was given up on: every later one gives up at once.
  bool lost() const { return lost_; }

 private:
  struct Shared;
  static DWORD WINAPI serve(void* shared);
  bool start();
  void leaveBehind();

  Waits& waits_;
  std::optional<host::WaitKind> prepare_;
  std::shared_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;
  bool busy_ = false;
  bool lost_ = false;
};

}  // namespace kestrane::windows
