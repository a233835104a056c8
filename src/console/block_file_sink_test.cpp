#include "console/block_file_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"

namespace kestrane::console {
namespace {

using host::FileFault;
using testkit::FakeFileSystem;

const std::string filePath = "/home/sysop/KESTRANE.TXT";
constexpr std::size_t block = BlockFileSink::blockSize;

// The listing: 23 pieces of 120 bytes, each under its own sheet-line label
// (2170, 2180, ... 2390), 2760 bytes in all: five full blocks and 200 bytes.
constexpr std::size_t pieceSize = 120;
constexpr int pieces = 23;
base::StepLabel labelOfPiece(std::size_t piece) { return static_cast<base::StepLabel>(2170 + 10 * piece); }
std::string listing() {
  std::string bytes;
  for (std::size_t i = 0; i < pieceSize * pieces; ++i) bytes.push_back(static_cast<char>('A' + i % 23));
  return bytes;
}

enum class Kind { everyBlock, heldBack, device };

struct Disk {
  FakeFileSystem files;
  host::FileHandle handle = -1;
  std::unique_ptr<BlockFileSink> sink;

  Disk(Kind kind, std::size_t capacity) {
    files.setWorkingDirectory("/home/sysop");
    // A device holds nothing to cut.
    files.addFile(filePath, kind == Kind::device ? "" : "old contents");
    if (kind == Kind::device) files.markDevice(filePath);
    files.setCapacity(filePath, capacity);
    bool regular = false;
    EXPECT_EQ(files.openOutput(filePath, false, handle, regular), FileFault::none);
    EXPECT_EQ(regular, kind != Kind::device);
    switch (kind) {
      case Kind::everyBlock: sink = std::make_unique<OrdinaryFileSink>(files, handle, block); break;
      case Kind::heldBack: sink = std::make_unique<OrdinaryFileSink>(files, handle, 4 * block); break;
      case Kind::device: sink = std::make_unique<StreamFileSink>(files, handle); break;
    }
  }
  // Writes the listing piece by piece, then closes at step 1510.
  void writeAndClose(const std::string& bytes) {
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      base::enterStep(labelOfPiece(piece));
      sink->write({reinterpret_cast<const std::uint8_t*>(bytes.data()) + piece * pieceSize, pieceSize});
    }
    base::enterStep(1510);
    sink->close();
  }
};

// The disk is full at each block boundary of the listing in turn: the
// write-out of the block behind it stores nothing and fails with 61 under
// the label of the step whose byte met that block full (1510 for the last
// block, written out at close); what was written out before stays, and the
// file is closed. Held-back blocks and a device report the same as a
// write-out at every full block.
TEST(BlockFileSink, AFullDiskAtEveryBlockBoundary) {
  const std::string bytes = listing();
  for (const Kind kind : {Kind::everyBlock, Kind::heldBack, Kind::device}) {
    for (std::size_t full = 0; full <= 5; ++full) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " full after block " + std::to_string(full));
      Disk disk(kind, full * block);
      base::Failure failure = testkit::requireFailure([&] { disk.writeAndClose(bytes); });
      EXPECT_EQ(failure.code, 61);
      // Block `full` is met full by byte (full + 1) * 512 of the listing.
      const std::size_t meeting = (full + 1) * block;
      EXPECT_EQ(failure.label, meeting < bytes.size() ? labelOfPiece(meeting / pieceSize) : 1510);
      EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, full * block));
      // The trap's close writes nothing of what the failure lost, and closes.
      base::enterStep(4030);
      if (disk.files.openHandles() != 0) disk.sink->close();
      EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, full * block));
      EXPECT_EQ(disk.files.openHandles(), 0);
    }
  }
}

// With room for all of it, each kind writes the listing as it came: an
// ordinary file is cut first, a device never.
TEST(BlockFileSink, WithRoomTheListingIsWrittenWhole) {
  const std::string bytes = listing();
  for (const Kind kind : {Kind::everyBlock, Kind::heldBack, Kind::device}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Disk disk(kind, 1 << 20);
    disk.writeAndClose(bytes);
    EXPECT_EQ(disk.files.calls(FakeFileSystem::Op::truncate), kind == Kind::device ? 0 : 1);
    EXPECT_EQ(disk.files.contents(filePath), bytes);
    EXPECT_EQ(disk.files.openHandles(), 0);
  }
}

// A FIFO whose reader stops (a termination request ends the wait for it):
// the run ends as at its normal end, and at close nothing more is reported.
TEST(BlockFileSink, AFifoThatStopsReadingEndsTheRun) {
  Disk disk(Kind::device, 1 << 20);
  disk.files.failOn(filePath, FakeFileSystem::Op::write, FileFault::stopped, 1);
  const std::string bytes = listing();
  bool ended = false;
  try {
    disk.writeAndClose(bytes);
  } catch (const base::ProgramEnd&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, block));
  base::enterStep(4030);
  disk.sink->close();
  EXPECT_EQ(disk.files.openHandles(), 0);
}

// Full blocks held back wait for the ones behind them, but the first goes out
// at once with the cut of the old contents: a file that cannot be written
// shows it at the first block.
TEST(BlockFileSink, HeldBackBlocksWaitButTheFirstGoesAtOnce) {
  Disk disk(Kind::heldBack, 1 << 20);
  const std::string bytes = listing();
  base::enterStep(2170);
  disk.sink->write({reinterpret_cast<const std::uint8_t*>(bytes.data()), 3 * block + 1});
  EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, block));
  // Before a wait, what is held back goes out.
  disk.sink->prepareForWait(host::WaitKind::watched);
  EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, 3 * block));
  disk.sink->close();
  EXPECT_EQ(disk.files.contents(filePath), bytes.substr(0, 3 * block + 1));
}

}  // namespace
}  // namespace kestrane::console
