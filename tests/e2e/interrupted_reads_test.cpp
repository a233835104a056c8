// Reads of a FIFO that a signal interrupts (EINTR), or that find nothing there
// yet (EAGAIN), are made again: they are neither the end of the file nor a
// failure. The program runs with a read preloaded that fails so once each on
// a FIFO KESTRANE.CFG and a FIFO USERS.SUP.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

namespace fs = std::filesystem;

// Puts a FIFO in place of the file at `path`, holding the file's bytes, and
// returns its writing end, which the test keeps open.
int fifoInPlaceOf(const std::string& path) {
  const std::string bytes = readFile(path);
  fs::remove(path);
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int writer = open(path.c_str(), O_RDWR);
  EXPECT_GE(writer, 0);
  EXPECT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return writer;
}

TEST(InterruptedReads, AFifoKestraneCfgAndUsersSupInterruptedOrEmptyForAMomentGiveTheListing) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice()}});
  const int configuration = fifoInPlaceOf(dir / "KESTRANE.CFG");
  const int supplements = fifoInPlaceOf(dir / "BOARD/MWORK/USERS.SUP");
  const auto board = snapshot(dir / "BOARD");
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "f" + std::string(20, 'x');
  // The preloaded read comes before AddressSanitizer's own, which then does
  // not stand first among the libraries.
  options.environment = {std::string("LD_PRELOAD=") + KESTRANE_INTERRUPTED_READS,
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
  const RunResult result = runRedirected(options);
  close(configuration);
  close(supplements);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListingInFile(2));
  EXPECT_EQ(snapshot(dir / "BOARD"), board);
}

}  // namespace
}  // namespace kestrane::e2e
