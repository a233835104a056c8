// The listing written behind (the output channel's full blocks handed to the
// file system together, committed before every wait and before the trap's
// message) against the same listing written out block by block: the same
// file at every wait and at the end, the same failures in the same order.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/failure.h"
#include "testkit/sample_record.h"
#include "testkit/sheet_differential.h"

namespace kestrane::sheet {
namespace {

using host::FileFault;
using testkit::compareWriteBehind;
using testkit::otherRecord;
using testkit::runSheetCase;
using testkit::SheetCase;

// Three sheets after some bytes, over old contents: about eleven blocks.
SheetCase threeSheets() {
  SheetCase c;
  c.records = {testkit::aliceRecord(), otherRecord(), testkit::aliceRecord()};
  c.leadBytes = 77;
  c.oldContents = std::string(3000, 'o');
  return c;
}

// The places a write can fail: at every block boundary, one byte behind it,
// and inside the block, up to a block past the end of the listing.
std::vector<std::size_t> failingPlaces(const SheetCase& c) {
  const std::size_t total = runSheetCase(c, false).file.size();
  std::vector<std::size_t> places;
  for (std::size_t block = 0; block * 512 <= total + 512; ++block) {
    for (std::size_t part : {0u, 1u, 300u, 511u}) places.push_back(block * 512 + part);
  }
  return places;
}

const FileFault writeFaults[] = {FileFault::none,     FileFault::full,     FileFault::locked, FileFault::denied,
                                 FileFault::readOnly, FileFault::notReady, FileFault::media,  FileFault::other};

// The disk answers by where in the file a write reaches: a full disk or a
// quota stores what fits, a refusal or an I/O error may store nothing of a
// write that reaches the bad place. A short count once, inside a block, is
// gone on from.
TEST(ListingWriteBehindTest, ADiskThatFailsAtAnyPlaceFailsAlike) {
  const SheetCase base = threeSheets();
  for (std::size_t place : failingPlaces(base)) {
    for (FileFault fault : writeFaults) {
      for (bool storeBefore : {true, false}) {
        for (int times : {-1, 1}) {
          if (times == 1 && (fault != FileFault::none || !storeBefore || place % 512 == 0)) continue;
          SheetCase c = base;
          c.writeSpot = SheetCase::WriteSpot{place, fault, storeBefore, times};
          SCOPED_TRACE("at byte " + std::to_string(place) + " fault " + std::to_string(static_cast<int>(fault)) +
                       (storeBefore ? " storing what comes before" : " storing nothing") +
                       (times < 0 ? ", every time" : ", once"));
          EXPECT_EQ(compareWriteBehind(c), "");
        }
      }
    }
  }
}

TEST(ListingWriteBehindTest, AFullDiskOfAnySizeAndARefusedCutFailAlike) {
  const SheetCase base = threeSheets();
  for (std::size_t capacity : failingPlaces(base)) {
    SheetCase c = base;
    c.capacity = capacity;
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    EXPECT_EQ(compareWriteBehind(c), "");
  }
  for (FileFault fault : {FileFault::locked, FileFault::media, FileFault::notReady}) {
    SheetCase c = base;
    c.fault = SheetCase::Fault{testkit::FakeFileSystem::Op::truncate, fault, 0};
    SCOPED_TRACE("cut refused " + std::to_string(static_cast<int>(fault)));
    EXPECT_EQ(compareWriteBehind(c), "");
  }
}

// A failure raised while blocks are held back: the commit before the
// message meets the disk's failure first, when its block came first.
TEST(ListingWriteBehindTest, AFailureBehindPendingBlocksComesAfterTheirs) {
  SheetCase base = threeSheets();
  boarddata::UserRecord bad = otherRecord();
  bad.protocol = 256;  // the sheet fails on it
  for (std::size_t afterSheet : {0u, 1u}) {
    for (bool badSheet : {false, true}) {
      for (std::size_t place : failingPlaces(base)) {
        SheetCase c = base;
        if (badSheet) {
          c.records[afterSheet + 1] = bad;
        } else {
          c.laterFailure = SheetCase::LaterFailure{afterSheet, base::error::deviceIoError, 1070};
        }
        c.writeSpot = SheetCase::WriteSpot{place, FileFault::full, true, -1};
        SCOPED_TRACE(std::string(badSheet ? "a failing sheet" : "a failing read") + " after sheet " +
                     std::to_string(afterSheet) + ", the disk full at byte " + std::to_string(place));
        EXPECT_EQ(compareWriteBehind(c), "");
      }
    }
  }
}

// Whenever the listing waits or ends, what was written so far is in the file.
TEST(ListingWriteBehindTest, WaitsAndEndsFindEverythingWrittenInTheFile) {
  const SheetCase base = threeSheets();
  for (std::uint32_t waits = 0; waits < 8; ++waits) {
    for (int end = -1; end < 3; ++end) {
      for (std::size_t place : {std::size_t{100000}, std::size_t{1024}, std::size_t{2100}, std::size_t{4000}}) {
        SheetCase c = base;
        c.waitsAfterSheets = waits;
        if (end >= 0) c.endAfterSheet = static_cast<std::size_t>(end);
        c.writeSpot = SheetCase::WriteSpot{place, FileFault::media, false, -1};
        SCOPED_TRACE("waits " + std::to_string(waits) + " end after " + std::to_string(end) + " failing at " +
                     std::to_string(place));
        EXPECT_EQ(compareWriteBehind(c), "");
      }
    }
  }
  // The waits themselves are seen: a wait after the first sheet finds it in the file.
  SheetCase c = base;
  c.waitsAfterSheets = 1;
  const testkit::SheetTrace behind = runSheetCase(c, false, 65536);
  ASSERT_FALSE(behind.outcome.empty());
  EXPECT_EQ(behind.outcome.front().rfind("wait: the file holds ", 0), 0u) << behind.outcome.front();
  EXPECT_EQ(behind.outcome.front().find("3000 bytes"), std::string::npos) << "the old contents were cut";
}

}  // namespace
}  // namespace kestrane::sheet
