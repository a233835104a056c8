#include "windows/termination.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;
namespace {

// Console close, logoff and shutdown end the run; the handler holds the
// process until the run has ended. Ctrl-Break is ignored.
TEST(Termination, CloseLogoffAndShutdownEndTheRunAndWaitForItsEnd) {
  for (DWORD type : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    Termination termination;
    std::atomic<bool> returned{false};
    std::thread handler([&] {
      EXPECT_TRUE(termination.onControlEvent(type, 10000));
      returned = true;
    });
    while (!termination.requested()) Sleep(1);
    Sleep(50);
    EXPECT_FALSE(returned) << type;
    termination.runEnded();
    handler.join();
    EXPECT_TRUE(returned);
  }
}

TEST(Termination, CtrlBreakIsIgnored) {
  Termination termination;
  EXPECT_TRUE(termination.onControlEvent(CTRL_BREAK_EVENT, 0));
  EXPECT_FALSE(termination.requested());
}

// Every wait prepares the world first, and a termination ends it.
TEST(Waits, PrepareFirstAndEndOnATermination) {
  struct Counting : WaitPreparer {
    int watched = 0, unwatched = 0;
    void prepareForWait(WaitKind kind) override { ++(kind == WaitKind::watched ? watched : unwatched); }
  } preparer;
  WaitPreparation preparation;
  preparation.add(preparer);
  Termination termination;
  Waits waits(termination, preparation);
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(waits.sleep(never, 1), WaitResult::nothing);
  EXPECT_EQ(preparer.watched, 1);
  std::thread later([&] {
    Sleep(50);
    termination.request();
  });
  EXPECT_EQ(waits.untilReady(never), WaitResult::stopped);
  later.join();
  const int prepared = preparer.watched;
  EXPECT_EQ(waits.sleep(never, -1), WaitResult::stopped);  // only looks now
  EXPECT_EQ(preparer.watched, prepared);
  waits.beforeUnwatchedCall();
  EXPECT_EQ(preparer.unwatched, 1);
  CloseHandle(never);
}

}  // namespace
}  // namespace kestrane::windows
