#include "windows/waits.h"

#include <chrono>

namespace kestrane::windows {

using host::WaitKind;

namespace {

bool signalledNow(HANDLE handle) { return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void Waits::beforeUnwatchedCall() { preparation_.prepare(WaitKind::unwatched); }

bool Waits::endNow() {
  // Esc ends the run as a termination request does, and every later wait
  // only looks, as after one.
  termination_.request();
  return true;
}

bool Waits::escEnds() { return keys_ != nullptr && keys_->escKeysHeld() > 0 && endNow(); }

void Waits::noteProgress() { grace_.noteProgress(nowNs()); }

bool Waits::graceEnds(int& timeoutMs) {
  if (stopRequested()) return true;
  if (keys_ == nullptr) return false;
  return grace_.ends(*keys_, nowNs(), timeoutMs) && endNow();
}

WaitResult Waits::sleep(HANDLE handle, int timeoutMs, Purpose purpose) {
  const bool grace = givesGrace(purpose);
  if (signalledNow(handle)) {
    if (grace) noteProgress();
    return WaitResult::ready;
  }
  int timeout = timeoutMs;
  auto stopped = [&](int& left) { return grace ? graceEnds(left) : stopRequested() || escEnds(); };
  if (stopped(timeout)) return WaitResult::stopped;
  if (timeoutMs == 0) return WaitResult::nothing;

  // A sleep met while the world is brought up to date is part of that: the
  // preparation runs nothing again then. The end of a call on a worker
  // leaves the preparing to the worker.
  if (purpose == Purpose::ordinary && preparation_.prepare(WaitKind::watched)) {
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

  const DWORD wait = timeout < 0 ? INFINITE : static_cast<DWORD>(timeout);
  const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, wait);
  if (woken == WAIT_FAILED) return WaitResult::ready;  // the call that follows tells what is wrong
  if (woken == WAIT_TIMEOUT) {
    int unused = -1;
    return grace && stopped(unused) ? WaitResult::stopped : WaitResult::nothing;
  }
  const DWORD index = woken - WAIT_OBJECT_0;
  if (index == terminal) keys_->takeTyped();
  if (index == own) {
    if (grace) noteProgress();
    return WaitResult::ready;
  }
  int unused = -1;
  if (stopped(unused)) return WaitResult::stopped;
  return WaitResult::nothing;
}

WaitResult Waits::untilReady(HANDLE handle, Purpose purpose) {
  for (;;) {
    const WaitResult result = sleep(handle, -1, purpose);
    if (result != WaitResult::nothing) return result;
  }
}

}  // namespace kestrane::windows
