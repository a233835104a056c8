// Esc typed while the printer or a FIFO KESTRANE.TXT takes the listing
// slowly (1 KB every 10 ms), so that the program waits inside the sheets it
// writes: the listing ends after the sheet being written and its form-feed
// line, as it does where nothing waits. The destination receives whole
// sheets and nothing of the next; exit status 0, the terminal as before.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int userCount = 100;  // some 173 KB, well more than a pipe holds

Board aliceBoard() {
  Board board;
  board.users.assign(userCount, alice());
  return board;
}

// What the destination received is the listing's first sheets, each whole
// with its form-feed line, and fewer than all of them.
void expectWholeSheets(const std::string& received) {
  const std::string listing = aliceListingInFile(userCount);
  ASSERT_LT(received.size(), listing.size()) << "Esc did not end the listing";
  EXPECT_EQ(received.size() % recordBytesInFile, 0U) << "a torn sheet: " << received.size() % recordBytesInFile
                                                     << " bytes of sheet " << received.size() / recordBytesInFile + 1;
  EXPECT_TRUE(received == listing.substr(0, received.size())) << "not the listing's first sheets";
}

// A spooler on the PATH that takes the job 1 KB every 10 ms into `job`, and
// marks `done` when it has taken it all.
void writeSlowSpooler(const TempDir& dir) {
  makeDirectories(dir / "bin");
  writeFile(dir / "bin/lp",
            "#!/bin/sh\n"
            "perl -e 'open(my $j, \">\", $ARGV[0]) or die; binmode STDIN; "
            "while (sysread(STDIN, my $b, 1024)) { syswrite($j, $b); select(undef, undef, undef, 0.01) } "
            "close($j)' " +
                (dir / "job") + "\ntouch " + (dir / "done") + "\n");
  chmod((dir / "bin/lp").c_str(), 0755);
}

std::size_t sizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// Waits until `ready` holds, looking every 5 ms; false after the wait limit.
template <typename Ready>
bool waitUntil(Ready ready) {
  const auto end = std::chrono::steady_clock::now() + waitLimit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The points, in bytes the destination has received, at which Esc is typed.
class EscDuringSheet : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EscDuringSheet, OnASlowSpoolerEndsAfterTheSheetAndItsFormFeedLine) {
  TempDir dir;
  writeBoard(dir.path(), aliceBoard());
  writeSlowSpooler(dir);
  ProgramInTmux term(dir.path(), {"PATH=" + (dir / "bin") + ":/usr/bin:/bin"});
  term.waitForText("[Esc]?");
  term.sendText("p");
  ASSERT_TRUE(waitUntil([&] { return sizeOf(dir / "job") >= GetParam(); })) << "the spooler took too little";
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  ASSERT_TRUE(waitUntil([&] { return fileExists(dir / "done"); })) << "the spooler did not end";
  expectWholeSheets(readFile(dir / "job"));
}

TEST_P(EscDuringSheet, IntoAFifoReadSlowlyEndsAfterTheSheetAndItsFormFeedLine) {
  TempDir dir;
  writeBoard(dir.path(), aliceBoard());
  const std::string fifo = dir / "KESTRANE.TXT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::mutex mutex;
  std::string received;
  std::atomic<bool> ended{false};
  std::atomic<bool> giveUp{false};
  // Reads 1 KB every 10 ms until the program closes its end.
  std::thread slowReader([&] {
    char buffer[1024];
    bool started = false;
    while (!giveUp) {
      pollfd look{reader, POLLIN, 0};
      poll(&look, 1, 100);
      const ssize_t got = read(reader, buffer, sizeof buffer);
      if (got > 0) {
        started = true;
        const std::lock_guard lock(mutex);
        received.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 && started) {
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    ended = true;
  });
  struct Join {
    std::thread& thread;
    std::atomic<bool>& giveUp;
    int fd;
    ~Join() {
      giveUp = true;
      thread.join();
      close(fd);
    }
  } join{slowReader, giveUp, reader};

  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("f");
  ASSERT_TRUE(waitUntil([&] {
    const std::lock_guard lock(mutex);
    return received.size() >= GetParam();
  })) << "the reader took too little";
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  ASSERT_TRUE(waitUntil([&] { return ended.load(); })) << "the listing's end never reached the reader";
  const std::lock_guard lock(mutex);
  expectWholeSheets(received);
}

// Early in the first sheets, inside a sheet's box, and just past a pipe's
// worth.
INSTANTIATE_TEST_SUITE_P(Points, EscDuringSheet, ::testing::Values(1000, 5000, 20000 + 900, 33000, 45000 + 300, 60000),
                         [](const auto& info) { return "After" + std::to_string(info.param) + "Bytes"; });

}  // namespace
}  // namespace kestrane::e2e
