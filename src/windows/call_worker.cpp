#include "windows/call_worker.h"

#include <chrono>

namespace kestrane::windows {

// What the caller and the worker's thread share; the thread holds it too,
// so that a call left behind finds it still there when it ends.
struct CallWorker::Shared {
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::function<void()> call;
  bool quit = false;
  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    CloseHandle(go);
    CloseHandle(done);
  }
};

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DWORD WINAPI CallWorker::serve(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Shared>> held(static_cast<std::shared_ptr<Shared>*>(parameter));
  Shared& shared = **held;
  for (;;) {
    WaitForSingleObject(shared.go, INFINITE);
    if (shared.quit) return 0;
    shared.call();
    shared.call = nullptr;
    SetEvent(shared.done);
  }
}

bool CallWorker::start() {
  shared_ = std::make_shared<Shared>();
  if (shared_->go == nullptr || shared_->done == nullptr) return false;
  auto* held = new std::shared_ptr<Shared>(shared_);
  thread_ = CreateThread(nullptr, 0, serve, held, 0, nullptr);
  if (thread_ == nullptr) {
    delete held;
    return false;
  }
  return true;
}

CallWorker::~CallWorker() {
  // A thread left inside a call is not waited for: it goes with the
  // process.
  if (thread_ == nullptr) return;
  if (!lost_) {
    shared_->quit = true;
    SetEvent(shared_->go);
    WaitForSingleObject(thread_, INFINITE);
  }
  CloseHandle(thread_);
}

void CallWorker::leaveBehind() {
  lost_ = true;
  busy_ = false;
  CancelSynchronousIo(thread_);
}

bool CallWorker::make(std::function<void()> call, Waits::Purpose purpose) {
  if (lost_) return false;
  if (busy_ || (thread_ == nullptr && !start())) {
    // Without a thread of its own the call is made here, as one that
    // cannot be watched.
    call();
    return true;
  }
  busy_ = true;
  shared_->call = std::move(call);
  ResetEvent(shared_->done);
  SetEvent(shared_->go);

  if (waits_.stopRequested()) {
    // The run is ending: a call that ends at once is made still (what is
    // written is kept), one that takes long is not waited for.
    if (WaitForSingleObject(shared_->done, atOnceMs) == WAIT_OBJECT_0) {
      busy_ = false;
      return true;
    }
    leaveBehind();
    return false;
  }

  const std::int64_t prepareAt = nowMs() + callGraceMs;
  bool prepared = false;
  for (;;) {
    int timeout = -1;
    if (!prepared) {
      const std::int64_t left = prepareAt - nowMs();
      if (left <= 0) {
        // The call is slow to answer: the operator sees the world as it is.
        if (prepare_) waits_.preparation().prepare(*prepare_);
        prepared = true;
        continue;
      }
      timeout = static_cast<int>(left);
    }
    switch (waits_.sleep(shared_->done, timeout, purpose)) {
      case WaitResult::ready: busy_ = false; return true;
      case WaitResult::stopped: leaveBehind(); return false;
      case WaitResult::nothing: break;
    }
  }
}

}  // namespace kestrane::windows
