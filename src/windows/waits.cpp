#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;

namespace {

bool signalledNow(HANDLE handle) { return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

}  // namespace

void Waits::beforeUnwatchedCall() { preparation_.prepare(WaitKind::unwatched); }

void Waits::beforeBlockingCall() { preparation_.prepare(WaitKind::watched); }

bool Waits::escEnds() {
  if (keys_ == nullptr || !keys_->escHeld()) return false;
  // Esc ends the run as a termination request does, and every later wait
  // only looks, as after one.
  termination_.request();
  return true;
}

WaitResult Waits::sleep(HANDLE handle, int timeoutMs) {
  if (signalledNow(handle)) return WaitResult::ready;
  if (stopRequested() || escEnds()) return WaitResult::stopped;
  if (timeoutMs == 0) return WaitResult::nothing;

  // A sleep met while the world is brought up to date is part of that: the
  // preparation runs nothing again then.
  if (preparation_.prepare(WaitKind::watched)) {
    if (signalledNow(handle)) return WaitResult::ready;
    if (stopRequested() || escEnds()) return WaitResult::stopped;
  }

  HANDLE handles[3];
  DWORD count = 0;
  const DWORD own = handle != nullptr ? count++ : MAXDWORD;
  if (own != MAXDWORD) handles[own] = handle;
  handles[count++] = termination_.event();
  const bool watchKeys = keys_ != nullptr && keys_->inputHandle() != handle && keys_->inputHandle() != nullptr;
  const DWORD terminal = watchKeys ? count++ : MAXDWORD;
  if (terminal != MAXDWORD) handles[terminal] = keys_->inputHandle();

  const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, timeout);
  if (woken == WAIT_FAILED) return WaitResult::ready;  // the call that follows tells what is wrong
  if (woken == WAIT_TIMEOUT) return WaitResult::nothing;
  const DWORD index = woken - WAIT_OBJECT_0;
  if (index == terminal) keys_->takeTyped();
  if (index == own) return WaitResult::ready;
  if (stopRequested() || escEnds()) return WaitResult::stopped;
  return WaitResult::nothing;
}

WaitResult Waits::untilReady(HANDLE handle) {
  for (;;) {
    const WaitResult result = sleep(handle, -1);
    if (result != WaitResult::nothing) return result;
  }
}

}  // namespace kestrane::windows
