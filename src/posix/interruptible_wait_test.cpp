#include "posix/interruptible_wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "posix/terminal_keyboard.h"
#include "testkit/pipe.h"
#include "testkit/scan_key.h"

namespace kestrane::posix {

using namespace host;
namespace {

using testkit::Pipe;
using testkit::scan;

// Notes each time the world is brought up to date, by kind.
struct Recorder final : WaitPreparer {
  std::vector<WaitKind> calls;
  void prepareForWait(WaitKind kind) override { calls.push_back(kind); }
};

// A wait on a pipe that sends nothing, with a terminal (a pipe standing in
// for it) watched beside it.
class WaitTest : public ::testing::Test {
 protected:
  void SetUp() override { preparation.add(recorder); }
  void TearDown() override { preparation.remove(recorder); }

  SignalEvents events;
  WaitPreparation preparation;
  Recorder recorder;
  Waits waits{events, preparation};
  Pipe terminal;
  TerminalKeyboard keyboard{terminal.reader(), waits};
  Pipe quiet;  // nothing is ever written to it
};

// One sleep reads the Esc, but its gap is still open, so it returns `nothing`. The next sleep
// polls for no longer than the gap left, then finds the Esc held and notes a termination.
TEST_F(WaitTest, EscOnTheTerminalEndsTheWaitAndEveryLaterOne) {
  std::thread typist([&] { terminal.send("\x1b"); });
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::stopped);
  typist.join();
  EXPECT_TRUE(waits.stopRequested());
  // A later wait only looks.
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::stopped);
  EXPECT_EQ(keyboard.pollKey(), std::nullopt) << "the run ends as on a termination request";
}

TEST_F(WaitTest, OtherKeysTypedDuringTheWaitAreKeptInOrderForThePolls) {
  // F1, a letter and a cursor key, each starting with or holding no Esc
  // key; then the pipe gets its byte.
  terminal.send("\x1bOP");
  terminal.send("a");
  terminal.send("\x1b[A");
  std::thread other([&] {
    // Sent at once, the byte could make the pipe ready before a sleep had read the keys, and the
    // polls would then prove nothing about keys held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    quiet.send("!");
  });
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::ready);
  other.join();
  EXPECT_FALSE(waits.stopRequested());
  EXPECT_EQ(keyboard.pollKey(), scan(59));
  EXPECT_EQ(keyboard.pollKey(), "a");
  EXPECT_EQ(keyboard.pollKey(), scan(72));
  EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(WaitTest, AnEscAmongTheKeysHeldEndsTheWait) {
  terminal.send("x\x1b");
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::stopped);
}

TEST_F(WaitTest, TheWorldIsBroughtUpToDateBeforeASleepOnly) {
  Pipe ready;
  ready.send("x");
  EXPECT_EQ(waits.untilReady(ready.reader(), POLLIN), WaitResult::ready);
  EXPECT_TRUE(recorder.calls.empty()) << "a descriptor ready at once is no wait";
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    quiet.send("!");
  });
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::ready);
  other.join();
  ASSERT_FALSE(recorder.calls.empty());
  // Just the first call is checked: a sleep woken by something else is begun anew and prepares
  // again, so the count may vary.
  EXPECT_EQ(recorder.calls.front(), WaitKind::watched);
  recorder.calls.clear();
  waits.beforeUnwatchedCall();
  EXPECT_EQ(recorder.calls, std::vector<WaitKind>{WaitKind::unwatched});
}

TEST_F(WaitTest, AWaitMetWhileTheWorldIsBroughtUpToDatePreparesNothingAgain) {
  struct Nested final : WaitPreparer {
    Waits* waits = nullptr;
    int fd = -1;
    int calls = 0;
    void prepareForWait(WaitKind) override {
      ++calls;
      waits->sleep(fd, POLLIN, 10);  // sleeps, as a screen sent to a slow terminal would
    }
  } nested;
  nested.waits = &waits;
  nested.fd = quiet.reader();
  preparation.add(nested);
  EXPECT_EQ(waits.sleep(quiet.reader(), POLLIN, 10), WaitResult::nothing);
  preparation.remove(nested);
  EXPECT_EQ(nested.calls, 1);
}

TEST_F(WaitTest, TerminationEndsTheWait) {
  std::thread signaller([&] { events.noteTermination(); });
  EXPECT_EQ(waits.untilReady(quiet.reader(), POLLIN), WaitResult::stopped);
  signaller.join();
}

TEST_F(WaitTest, AWriteToAPipeNobodyReadsEndsOnEsc) {
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    terminal.send("\x1b");
  });
  const std::string lots(1 << 20, 'x');
  EXPECT_EQ(writeWhenReady(quiet.writer(), lots, waits), EINTR);
  typist.join();
}

// A reader that takes `bytes` bytes from `fd` every 10 ms until told to stop.
class SlowReader {
 public:
  SlowReader(int fd, std::size_t bytes)
      : thread_([this, fd, bytes] {
          std::string buffer(bytes, '\0');
          while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::read(fd, buffer.data(), buffer.size()) <= 0) break;
          }
        }) {}
  ~SlowReader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(WaitTest, WhileASheetIsWrittenAnEscLeavesTheWriteGoingAndTheKeyForThePolls) {
  ::fcntl(quiet.writer(), F_SETFL, O_NONBLOCK);
  preparation.setWritingSheet(true);
  terminal.send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // past the gap: the Esc key
  const std::string lots(256 * 1024, 'x');
  {
    SlowReader reader(quiet.reader(), 16 * 1024);
    EXPECT_EQ(writeWhenReady(quiet.writer(), lots, waits), 0);
  }
  EXPECT_FALSE(waits.stopRequested());
  preparation.setWritingSheet(false);
  EXPECT_EQ(keyboard.pollKey(), "\x1b");
}

TEST_F(WaitTest, WhileASheetIsWrittenASecondEscEndsTheWrite) {
  ::fcntl(quiet.writer(), F_SETFL, O_NONBLOCK);
  preparation.setWritingSheet(true);
  terminal.send("\x1b");
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal.send("\x1b");
  });
  // The reader keeps taking bytes, so only the second Esc can end the
  // write before it is done (some ten seconds).
  const std::string lots(4 << 20, 'x');
  {
    SlowReader reader(quiet.reader(), 4096);
    EXPECT_EQ(writeWhenReady(quiet.writer(), lots, waits), EINTR);
  }
  typist.join();
  EXPECT_TRUE(waits.stopRequested());
}

// A terminal that takes nothing (its other side never reads): a write to it
// never blocks in the kernel, so the Esc and its grace end it.
TEST_F(WaitTest, WhileASheetIsWrittenAStalledTerminalIsLeftASecondAfterTheEsc) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  preparation.setWritingSheet(true);
  terminal.send("\x1b");
  std::atomic<bool> done{false};
  int result = 0;
  std::thread writer([&] {
    result = writeWhenReady(slave, std::string(1 << 20, 'x'), waits);
    done = true;
  });
  for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const bool ended = done;
  ::close(master);  // lets a write blocked in the kernel go
  writer.join();
  ::close(slave);
  EXPECT_TRUE(ended) << "the write blocked";
  EXPECT_EQ(result, EINTR);
}

TEST(WaitPreparation, RunsThePreparersInTheOrderRegisteredWhileRegistered) {
  std::vector<int> order;
  struct Step final : WaitPreparer {
    std::vector<int>& order;
    int id;
    Step(std::vector<int>& o, int i) : order(o), id(i) {}
    void prepareForWait(WaitKind) override { order.push_back(id); }
  } first(order, 1), second(order, 2);
  WaitPreparation preparation;
  PreparerRegistration one(preparation, first);
  {
    PreparerRegistration two(preparation, second);
    preparation.prepare(WaitKind::watched);
  }
  preparation.prepare(WaitKind::watched);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

}  // namespace
}  // namespace kestrane::posix
