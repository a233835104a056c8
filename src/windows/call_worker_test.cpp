#include "windows/call_worker.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>

namespace kestrane::windows {
namespace {

using host::SheetBeingWritten;
using host::WaitKind;
using host::WaitPreparation;
using host::WaitPreparer;

// The console's keyboard, typed into from any thread: its input handle is
// an event set while keys are waiting to be read.
class TypedKeys final : public WatchedKeys {
 public:
  TypedKeys() : input_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~TypedKeys() override { CloseHandle(input_); }
  TypedKeys(const TypedKeys&) = delete;
  TypedKeys& operator=(const TypedKeys&) = delete;

  void typeEsc() {
    ++sent_;
    SetEvent(input_);
  }
  HANDLE inputHandle() const override { return input_; }
  void takeTyped() override {
    ResetEvent(input_);
    held_ = sent_.load();
  }
  int escKeysHeld() const override { return static_cast<int>(held_); }
  std::uint64_t escKeysTyped() const override { return held_; }

 private:
  HANDLE input_;
  std::atomic<std::uint64_t> sent_{0};
  std::uint64_t held_ = 0;
};

struct Counting final : WaitPreparer {
  std::atomic<int> watched{0}, unwatched{0};
  void prepareForWait(WaitKind kind) override { ++(kind == WaitKind::watched ? watched : unwatched); }
};

// A call that does not end until it is let go.
class Held {
 public:
  Held() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Held() {
    letGo();
    // A call left behind may still be in its thread: it ends now.
    Sleep(20);
    CloseHandle(event_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void letGo() { SetEvent(event_); }
  HANDLE event() const { return event_; }

 private:
  HANDLE event_;
};

struct Rig {
  Counting preparer;
  WaitPreparation preparation;
  Termination termination;
  Waits waits{termination, preparation};
  TypedKeys keys;
  Rig() {
    preparation.add(preparer);
    waits.watchKeys(&keys);
  }
};

TEST(CallWorker, ACallThatAnswersAtOncePreparesNothing) {
  Rig setup;
  CallWorker worker(setup.waits);
  auto result = std::make_shared<int>(0);
  ASSERT_TRUE(worker.make([result] { *result = 42; }));
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(setup.preparer.unwatched + setup.preparer.watched, 0);
}

TEST(CallWorker, ACallThatTakesLongPreparesOnceAsItsWorkerSays) {
  struct Case {
    WaitKind kind;
    int unwatched, watched;
  };
  for (const Case& c : {Case{WaitKind::unwatched, 1, 0}, Case{WaitKind::watched, 0, 1}}) {
    Rig setup;
    CallWorker worker(setup.waits, c.kind);
    ASSERT_TRUE(worker.make([] { Sleep(300); }));
    EXPECT_EQ(setup.preparer.unwatched, c.unwatched);
    EXPECT_EQ(setup.preparer.watched, c.watched);
  }
}

// Esc and a termination request end the wait for a call that does not end;
// the call is left behind, every later one gives up at once, and the run
// is to end.
TEST(CallWorker, EscOrATerminationEndsTheWaitAndLeavesTheCallBehind) {
  for (const bool esc : {true, false}) {
    Rig setup;
    Held held;
    CallWorker worker(setup.waits);
    const HANDLE event = held.event();
    EXPECT_FALSE(worker.make(
        [&setup, esc, event] {
          Sleep(100);
          if (esc) {
            setup.keys.typeEsc();
          } else {
            setup.termination.request();
          }
          WaitForSingleObject(event, INFINITE);
        },
        Waits::Purpose::destination))
        << esc;
    EXPECT_TRUE(worker.lost());
    EXPECT_TRUE(setup.waits.stopRequested());
    EXPECT_FALSE(worker.make([] {}));
  }
}

// After a termination request a call that ends at once is still made.
TEST(CallWorker, AfterATerminationACallThatEndsAtOnceIsMade) {
  Rig setup;
  setup.termination.request();
  CallWorker worker(setup.waits);
  auto made = std::make_shared<bool>(false);
  EXPECT_TRUE(worker.make([made] { *made = true; }, Waits::Purpose::destination));
  EXPECT_TRUE(*made);
}

// While a sheet is written, an Esc does not end a wait for the destination
// that goes on taking bytes: it is held for the next key poll.
TEST(CallWorker, InASheetEscIsHeldWhileTheDestinationTakesBytes) {
  Rig setup;
  SheetBeingWritten sheet(setup.preparation);
  CallWorker worker(setup.waits);
  setup.keys.typeEsc();
  // Each call takes 300 ms, and they go on for longer than the grace.
  for (int call = 0; call < 6; ++call) {
    ASSERT_TRUE(worker.make([] { Sleep(300); }, Waits::Purpose::destination)) << call;
  }
  EXPECT_FALSE(setup.waits.stopRequested());
  EXPECT_EQ(setup.keys.escKeysHeld(), 1);
}

// In a sheet, the run ends at a second Esc, or once the destination has
// taken nothing for the grace after the Esc; a share's call gives the same
// grace outside a sheet.
TEST(CallWorker, AGraceEndsAtASecondEscOrAfterASecondOfNothing) {
  enum class End { secondEsc, nothing };
  struct Case {
    Waits::Purpose purpose;
    bool sheet;
    End end;
  };
  for (const Case& c :
       {Case{Waits::Purpose::destination, true, End::secondEsc}, Case{Waits::Purpose::destination, true, End::nothing},
        Case{Waits::Purpose::share, false, End::secondEsc}, Case{Waits::Purpose::share, false, End::nothing}}) {
    Rig setup;
    std::optional<SheetBeingWritten> sheet;
    if (c.sheet) sheet.emplace(setup.preparation);
    Held held;
    CallWorker worker(setup.waits);
    setup.keys.typeEsc();
    ASSERT_TRUE(worker.make([] { Sleep(300); }, c.purpose));
    const HANDLE event = held.event();
    if (c.end == End::secondEsc) {
      // A call that answers in 300 ms, but the second Esc comes first.
      EXPECT_FALSE(worker.make(
          [&setup] {
            Sleep(100);
            setup.keys.typeEsc();
            Sleep(200);
          },
          c.purpose));
    } else {
      const ULONGLONG start = GetTickCount64();
      EXPECT_FALSE(worker.make([event] { WaitForSingleObject(event, INFINITE); }, c.purpose));
      EXPECT_GE(GetTickCount64() - start, 600u);  // the grace, from the last progress
    }
    EXPECT_TRUE(setup.waits.stopRequested());
  }
}

// Outside a sheet an Esc ends a wait for the destination at once.
TEST(CallWorker, OutsideASheetEscEndsAWaitForTheDestination) {
  Rig setup;
  CallWorker worker(setup.waits);
  EXPECT_FALSE(worker.make(
      [&setup] {
        Sleep(100);
        setup.keys.typeEsc();
        Sleep(300);
      },
      Waits::Purpose::destination));
  EXPECT_TRUE(setup.waits.stopRequested());
}

}  // namespace
}  // namespace kestrane::windows
