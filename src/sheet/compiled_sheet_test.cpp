/*
 * Builds awkward user records and sheet runs, and checks that CompiledSheet gives the same bytes
 * and the same failures as the template formatter. Most tests fill a SheetCase with records,
 * leading bytes, a disk capacity or a fault and hand it to compareSheetWays, where an empty string
 * means that the ways agree. The local layOut helper goes round that comparison: it runs
 * CompiledSheet into a KeepingSink, so that single lines, labels and refusals can be checked. Both
 * paths draw on variedRecords, and the last tests start from encoded record bytes instead.
 */
#include "sheet/compiled_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/program_title.h"
#include "sheet/record_sheet.h"
#include "sheet/sheet_values.h"
#include "testkit/fakes.h"
#include "testkit/sample_record.h"
#include "testkit/sheet_differential.h"
#include "testkit/sheet_frame.h"

namespace kestrane::sheet {
namespace {

using host::FileFault;
using testkit::compareSheetWays;
using testkit::FakeFileSystem;
using testkit::otherRecord;
using testkit::SheetCase;

// Records that stretch the laying out: every text empty or longer than its
// slot, control and high bytes, numbers in the "%" form, the extremes of
// K D/L Today.
std::vector<boarddata::UserRecord> variedRecords() {
  // The order matters: tests below take [2] (texts at full length) and [4] (wide numbers) by
  // position, so a new record belongs at the end.
  std::vector<boarddata::UserRecord> records;
  records.push_back(otherRecord());

  boarddata::UserRecord empty;  // all texts empty, all numbers 0
  records.push_back(empty);

  boarddata::UserRecord full = otherRecord();
  full.name = std::string(31, 'N');
  full.alias = std::string(31, 'A');
  full.city = std::string(31, 'C');
  full.phone = "0123456789ABC";
  full.dob = "123456789";
  full.firstCall = "ABCDEFGHI";
  full.lastCall = "ABCDEFGHIJKLMNO";
  full.lastFileCheck = "ZYXWVUTSR";
  full.subscriberTill = "987654321";
  full.pword = std::string(16, 'P');
  records.push_back(full);

  boarddata::UserRecord odd = otherRecord();
  // The length 8 is needed because the text starts with a zero byte, at which a plain literal
  // would end. The CR LF inside it means that a sheet's lines can't be found by searching for CR
  // LF.
  odd.name = std::string("\x00\x1a\r\n\xff\xb3 X", 8);
  odd.protocol = 0;  // the byte 0
  odd.lockedOut = 2;
  odd.expertMode = 3;
  odd.chatStatus = 1;
  odd.checkMsgs = 1;
  odd.archiver = 4;
  odd.logonScreen = 2;
  records.push_back(odd);

  boarddata::UserRecord wide = otherRecord();  // every number slot too narrow
  wide.security = -10000;
  wide.numCallsTotal = 123456;
  wide.timeLeftToday = -32768;
  wide.numCallsToday = 99999;
  wide.filesUlTotal = -2147483648.0f;
  // 2^31 is one more than a signed 32-bit integer holds, so the magnitude has to be kept unsigned.
  wide.kUlTotal = 2147483648.0f;
  wide.filesDlTotal = -1.0e9f;  // -999999999 held in single precision
  wide.kDlTotal = 4294967040.0f;  // the largest held value below 2^32
  wide.messagesPosted = -1.0e9f;
  wide.filesDlToday = -100000;
  wide.lastFileArea = 100000;
  wide.lastMesgArea = -9999;
  // -2^31 is still laid out, while +2^31 is refused further down: the limits of this field are
  // those of a signed 32-bit integer.
  wide.bytesDlToday = -2147483648.0f;
  wide.protocol = 255;
  records.push_back(wide);

  boarddata::UserRecord negative = otherRecord();
  negative.security = -1;
  // Just past -1024: divided by 1024 this gives -1 when cut toward zero but -2 when rounded down,
  // so a difference in rounding would show.
  negative.bytesDlToday = -1025;
  // Negative zero equals 0 but has its sign bit set; a sign taken from that bit and one taken from
  // a comparison with 0 would differ.
  negative.filesDlTotal = -0.0f;
  negative.kUlTotal = 16777216;
  records.push_back(negative);
  return records;
}

TEST(CompiledSheetTest, LaysOutTheSameBytesAsTheTemplatesWhereverTheSheetStartsInTheBlock) {
  const std::vector<boarddata::UserRecord> records = variedRecords();
  for (std::size_t r = 0; r < records.size(); ++r) {
    // The leads put the sheet's start at a 512-byte boundary, one byte to either side of it, and
    // well inside a block.
    for (std::size_t lead : {0u, 1u, 35u, 100u, 511u, 512u, 513u, 1000u}) {
      for (float count : {42.0f, 100000.0f, 8388607.0f}) {
        SheetCase c;
        // Each record is followed by the next in the list, the last by the first, so anything a
        // sheet leaves behind in a reused CompiledSheet meets different values.
        c.records = {records[r], records[(r + 1) % records.size()]};
        c.leadBytes = lead;
        c.userCount = count;
        // For the large counts the first number is one below the count, such as 99999 of 100000,
        // which puts five digits beside six on the same line.
        c.firstRecordNumber = count == 42.0f ? 7.0f : count - 1;
        SCOPED_TRACE("record " + std::to_string(r) + " lead " + std::to_string(lead) + " count " +
                     std::to_string(count));
        EXPECT_EQ(compareSheetWays(c), "");
      }
    }
  }
}

TEST(CompiledSheetTest, ADiskThatFillsUpAtAnyBlockBoundaryFailsUnderTheSameLabel) {
  SheetCase base;
  // The middle record has its numbers in the "%" form, which moves the lines behind them; the
  // labels must move with the bytes for a failure to be reported under the right step.
  base.records = {otherRecord(), variedRecords()[4], otherRecord()};
  base.userCount = 100000;
  base.firstRecordNumber = 99999;
  base.leadBytes = 200;
  const std::size_t total = testkit::runSheetCase(base, true).file.size();
  // Keeps the sweep from passing on next to nothing: with more than 5000 bytes it covers at least
  // the eleven boundaries from 0 to 5120.
  ASSERT_GT(total, 5000u);
  // Going on to total + 512 makes the last boundary tried lie past the end of the file, so the
  // sweep also includes a disk with room for everything.
  for (std::size_t capacity = 0; capacity <= total + 512; capacity += 512) {
    // On the boundary, one byte past it, inside the block, and one byte short of the next
    // boundary.
    for (std::size_t part : {0u, 1u, 300u, 511u}) {
      for (bool old : {false, true}) {
        SheetCase c = base;
        c.capacity = capacity + part;
        if (old) c.oldContents = std::string(10000, 'o');
        SCOPED_TRACE("capacity " + std::to_string(capacity + part) + (old ? " over old contents" : ""));
        EXPECT_EQ(compareSheetWays(c), "");
      }
    }
  }
}

TEST(CompiledSheetTest, AWriteOutOrCutRefusedAtAnyBlockFailsUnderTheSameLabel) {
  SheetCase base;
  base.records = {otherRecord(), otherRecord(), variedRecords()[2]};
  base.leadBytes = 77;
  base.oldContents = "old";
  const FileFault faults[] = {FileFault::full,     FileFault::locked, FileFault::denied, FileFault::readOnly,
                              FileFault::notReady, FileFault::media,  FileFault::other};
  for (FileFault fault : faults) {
    // Moves the fault on from one write to the next, so that it meets blocks of different sheets.
    for (int after = 0; after < 12; ++after) {
      SheetCase c = base;
      c.fault = SheetCase::Fault{FakeFileSystem::Op::write, fault, after};
      SCOPED_TRACE("write fault " + host::nameOf(fault) + " after " + std::to_string(after));
      EXPECT_EQ(compareSheetWays(c), "");
    }
    // The cut is tried apart from the writes, with a fresh copy of the case, so that no write
    // fault is left in it.
    SheetCase c = base;
    c.fault = SheetCase::Fault{FakeFileSystem::Op::truncate, fault, 0};
    SCOPED_TRACE("cut refused " + host::nameOf(fault));
    EXPECT_EQ(compareSheetWays(c), "");
  }
}

// Values the sheet fails on, and values no record of the board's files holds;
// the record comes after an ordinary one, and the disk fills up around the
// place of the failure.
TEST(CompiledSheetTest, FailingAndUnusualValuesEndAlikeEvenOnAFullDisk) {
  using Change = void (*)(boarddata::UserRecord&);
  // The numbers sit at the edges of what is laid out: 2147483904 is the next single-precision
  // value above 2^31, and 4294967296 is 2^32, the first magnitude refused. Fractions are refused
  // however small, -0.5 included. NaN is there because every ordering comparison with it is false,
  // so a check that only looks for values that are too large would let it pass.
  const Change changes[] = {
      [](boarddata::UserRecord& r) { r.protocol = 256; },
      [](boarddata::UserRecord& r) { r.protocol = -1; },
      [](boarddata::UserRecord& r) { r.protocol = 40000; },
      [](boarddata::UserRecord& r) { r.protocol = 90.5f; },
      [](boarddata::UserRecord& r) { r.bytesDlToday = 2147483648.0f; },
      [](boarddata::UserRecord& r) { r.bytesDlToday = -2147483904.0f; },
      [](boarddata::UserRecord& r) { r.bytesDlToday = 1023.5f; },
      [](boarddata::UserRecord& r) { r.bulletins = -1; },
      [](boarddata::UserRecord& r) { r.netStatus = 32767; },
      [](boarddata::UserRecord& r) { r.archiver = 5; },
      [](boarddata::UserRecord& r) { r.security = 2.5f; },
      [](boarddata::UserRecord& r) { r.security = -0.5f; },
      [](boarddata::UserRecord& r) { r.kUlTotal = 4294967296.0f; },
      [](boarddata::UserRecord& r) { r.kDlTotal = 3.0e38f; },
      [](boarddata::UserRecord& r) { r.messagesPosted = std::numeric_limits<float>::infinity(); },
      [](boarddata::UserRecord& r) { r.lastMesgArea = std::numeric_limits<float>::quiet_NaN(); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    boarddata::UserRecord odd = otherRecord();
    changes[i](odd);
    // With capacity 0 nothing fits, and 1536 to 3072 are three to six whole blocks. At 100000 the
    // disk has ample room, so only the changed value can end the run.
    for (std::size_t capacity : {std::size_t{0}, std::size_t{1536}, std::size_t{2048}, std::size_t{2560},
                                 std::size_t{3072}, std::size_t{100000}}) {
      SheetCase c;
      // The ordinary record in front leaves bytes waiting when the odd one is reached, so the
      // order of a disk failure and a value failure is compared too.
      c.records = {otherRecord(), odd, otherRecord()};
      c.leadBytes = 300;
      c.capacity = capacity;
      SCOPED_TRACE("change " + std::to_string(i) + " capacity " + std::to_string(capacity));
      EXPECT_EQ(compareSheetWays(c), "");
    }
  }
}

TEST(CompiledSheetTest, AnyTitleGivesTheSameHeading) {
  // The 5000-byte title makes the heading alone longer than nine blocks, while the empty one
  // leaves little more than the date.
  for (const std::string& title : {std::string(), std::string("X"), std::string(300, 'T'), std::string(5000, 'L')}) {
    SheetCase c;
    c.records = {otherRecord()};
    c.title = title;
    // Only 12 bytes are left before the block boundary at 512, so the heading runs across it.
    c.leadBytes = 500;
    // Traces the length, since the title itself may be 5000 bytes long.
    SCOPED_TRACE(title.size());
    EXPECT_EQ(compareSheetWays(c), "");
  }
}

// A sink that keeps what it is handed, with the label boundaries.
class KeepingSink : public console::BlockBuffer {
 public:
  // Filled with 0xEE so that a byte the layout skips stands out; a blank or a zero could pass for
  // part of the sheet.
  std::vector<std::uint8_t> room = std::vector<std::uint8_t>(4096, 0xEE);
  std::string taken;
  std::vector<StepStart> boundaries;
  int takes = 0;

  // Holds no earlier bytes, so a sheet starts at offset 0 of the room. Null tells the layout that
  // there isn't enough space, and it then returns false.
  std::uint8_t* spaceBehindHeld(std::size_t size) override { return size <= room.size() ? room.data() : nullptr; }
  // Keeps copies, because the span is only a view and the CompiledSheet in the helper below is
  // destroyed before the boundaries are read. A second run would replace the first, which is why
  // the runs are counted.
  void appendRun(std::size_t count, std::span<const StepStart> b) override {
    ++takes;
    taken.assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(count));
    boundaries.assign(b.begin(), b.end());
  }
};

// The lines laid out for the record and the labels of their first bytes.
struct LaidOut {
  // When the sheet is refused, written is false and both lists stay empty. The lines are kept
  // without their CR LF.
  bool written;
  std::vector<std::string> lines;
  std::vector<std::uint16_t> labels;
};

// Lays out one record with a new CompiledSheet, clock and sink each time, so the counts checked
// below belong to this call alone.
LaidOut layOut(const boarddata::UserRecord& record, float recordNumber, float userCount) {
  SheetValues values;
  prepareSheetValues(record, values);
  testkit::FixedClock clock;
  KeepingSink sink;
  LaidOut out;
  out.written =
      CompiledSheet(base::programTitle).layOut(DecodedSource(record, values, {recordNumber, userCount}), clock, sink);
  // The date is read for a sheet that is laid out, and left to the template
  // formatter with the sheet otherwise.
  EXPECT_EQ(clock.reads, out.written ? 1 : 0);
  // The whole sheet must arrive as a single run, and a refused sheet must leave the sink
  // untouched.
  EXPECT_EQ(sink.takes, out.written ? 1 : 0);
  // The lines, cut where the labels change (a text may hold CR LF itself);
  // each must end in CR LF.
  for (std::size_t i = 0; i < sink.boundaries.size(); ++i) {
    const std::size_t start = sink.boundaries[i].offset;
    // A line ends where the next one starts, and the last ends with the run. The heading of the
    // worked example has 33 characters, so the second line starts at 35 and substr takes 35 - 0 -
    // 2 = 33.
    const std::size_t end = i + 1 < sink.boundaries.size() ? sink.boundaries[i + 1].offset : sink.taken.size();
    EXPECT_EQ(sink.taken.substr(end - 2, 2), "\r\n") << "line " << i;
    out.lines.push_back(sink.taken.substr(start, end - start - 2));
    out.labels.push_back(sink.boundaries[i].label);
  }
  return out;
}

// The name line for record 100000 of 100000, and the time-left line for -7,
// as laid out from the compiled lines (│ 0xB3, ├ 0xC3, ─ 0xC4, ┤ 0xB4).
TEST(CompiledSheetTest, LaysOutTheWorkedExampleLines) {
  boarddata::UserRecord r = otherRecord();
  r.name = "ALICE";
  r.timeLeftToday = -7;
  const LaidOut out = layOut(r, 100000, 100000);
  ASSERT_TRUE(out.written);
  // Has to stop the test on failure, as the lines are indexed below.
  ASSERT_EQ(out.lines.size(), 23u);
  EXPECT_EQ(out.lines[0], "     KESTRANE v1.2     12-23-2026");
  EXPECT_EQ(out.lines[2], "    " V "  Name: ALICE                          " V "    Record %100000 of %100000    " V);
  // Stands behind the name line, which its two "%" numbers made longer, so it also shows that
  // later lines were moved by the right amount.
  EXPECT_EQ(out.lines[12], "    " V " Time Left Today:    -7 minutes        " DL RULE29 DR);
  std::vector<std::uint16_t> labels = {2170};
  // Line i carries the label 2170 + 10 * i: lines[12] above is step 2290, and the 22 labels from
  // 2180 to 2390 make 23 with the heading's.
  for (std::uint16_t label = 2180; label <= 2390; label += 10) labels.push_back(label);
  EXPECT_EQ(out.labels, labels);
}

TEST(CompiledSheetTest, LeavesToTheTemplatesOnlyTheValuesItDoesNotLayOut) {
  EXPECT_TRUE(layOut(otherRecord(), 1, 1).written);
  // Even the records with "%" numbers and control bytes must be laid out; without this check the
  // comparisons above could pass with the template formatter writing every sheet.
  for (const boarddata::UserRecord& r : variedRecords()) EXPECT_TRUE(layOut(r, 8388607, 8388607).written);
  boarddata::UserRecord r = otherRecord();
  r.protocol = 256;
  EXPECT_FALSE(layOut(r, 1, 1).written);
  r = otherRecord();
  r.bytesDlToday = 2147483648.0f;
  EXPECT_FALSE(layOut(r, 1, 1).written);
  r = otherRecord();
  r.security = 0.5f;
  EXPECT_FALSE(layOut(r, 1, 1).written);
  // The limit of 2^32 holds for the record number and the user count as well, not just for the
  // record's own fields.
  EXPECT_FALSE(layOut(otherRecord(), 4294967296.0f, 4294967296.0f).written);
}

// ---- straight from the record's bytes ----------------------------------------

// A record's bytes laid out straight into the sheet against the record
// decoded and written by the template formatter: every value a field can
// hold at the places where the sheet's steps check or round it, after an
// ordinary record and on a disk that fills up around the sheet.
TEST(CompiledSheetTest, SheetsStraightFromTheRecordsBytesAreTheDecodedRecordsSheets) {
  using Change = void (*)(UserFields&);
  // Whole numbers go through single precision when a record is decoded, so the values sit where
  // that rounds. 16777217 is 2^24 + 1 and becomes 16777216. 2147483583 becomes 2147483520 and
  // stays below 2^31, while 2147483584 lies halfway and becomes 2147483648, which is too large for
  // bytesDlToday. The bytes laid out directly must show the rounded values too.
  const Change changes[] = {
      [](UserFields&) {},
      [](UserFields& u) { u.logonScreen = -1; },
      [](UserFields& u) { u.goodbyeScreen = 2; },
      [](UserFields& u) { u.bulletins = 32766; },
      [](UserFields& u) { u.newFiles = 32767; },
      [](UserFields& u) { u.newsletter = -32768; },
      [](UserFields& u) { u.netStatus = 1; },
      [](UserFields& u) { u.archiver = -1; },
      [](UserFields& u) { u.archiver = 0; },
      [](UserFields& u) { u.archiver = 4; },
      [](UserFields& u) { u.archiver = 5; },
      [](UserFields& u) { u.archiver = 32767; },
      [](UserFields& u) { u.protocol = -1; },
      [](UserFields& u) { u.protocol = 0; },
      [](UserFields& u) { u.protocol = 255; },
      [](UserFields& u) { u.protocol = 256; },
      [](UserFields& u) { u.protocol = 26; },
      [](UserFields& u) { u.lockedOut = 2; },
      [](UserFields& u) { u.deleted = 3; },
      [](UserFields& u) { u.expertMode = -1; },
      [](UserFields& u) { u.chatStatus = 1; },
      [](UserFields& u) { u.editor = 32767; },
      [](UserFields& u) { u.checkMsgs = 1; },
      [](UserFields& u) { u.security = -32768; },
      [](UserFields& u) { u.numCallsTotal = 32767; },
      [](UserFields& u) { u.timeLeftToday = -9999; },
      [](UserFields& u) { u.lastMesgArea = -10000; },
      [](UserFields& u) { u.filesUlTotal = 16777215; },
      [](UserFields& u) { u.filesDlTotal = 16777217; },
      [](UserFields& u) { u.kUlTotal = -16777217; },
      [](UserFields& u) { u.kDlTotal = 2147483647; },
      [](UserFields& u) { u.messagesPosted = -2147483647 - 1; },
      [](UserFields& u) { u.filesDlToday = -1; },
      [](UserFields& u) { u.bytesDlToday = 2147483583; },
      [](UserFields& u) { u.bytesDlToday = 2147483584; },
      [](UserFields& u) { u.bytesDlToday = -2147483647 - 1; },
      [](UserFields& u) { u.bytesDlToday = -1023; },
      [](UserFields& u) { u.bytesDlToday = 123456789; },
      [](UserFields& u) {
        u.name = std::string(31, 'N');
        u.city = "";
        u.alias = std::string("\x01\xff\xb3 X", 5);
        u.pad = 0;
      },
      [](UserFields& u) {
        u.phone = "~";
        // A text of blanks only would show a way that trims where the other copies the field
        // whole.
        u.dob = std::string(9, ' ');
        u.lastCall = std::string(15, '!');
        u.pad = 0x7F;
      },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // Starts from a new record each time, so the changes don't add up.
    UserFields odd = boardkit::alice();
    changes[i](odd);
    // 2048 is a whole number of blocks; 2600 and 3600 end 40 and 16 bytes into one.
    for (std::size_t capacity : {std::size_t{100000}, std::size_t{2048}, std::size_t{2600}, std::size_t{3600}}) {
      SheetCase c;
      c.recordBytes = {encodeUserRecord(boardkit::alice()), encodeUserRecord(odd), encodeUserRecord(boardkit::alice())};
      c.leadBytes = 300;
      c.capacity = capacity;
      c.userCount = 3;
      SCOPED_TRACE("change " + std::to_string(i) + " capacity " + std::to_string(capacity));
      EXPECT_EQ(compareSheetWays(c), "");
    }
  }
}

// The sheets of the board writer's records, straight from their bytes, over
// old contents and with record numbers of every width.
TEST(CompiledSheetTest, SheetsStraightFromBytesOfRecordsOfEveryWidth) {
  SheetCase c;
  UserFields u = boardkit::alice();
  for (int i = 0; i < 12; ++i) {
    // Multiplied as unsigned because the product outgrows 32 bits, and signed overflow would be
    // undefined; the cast back wraps it, which gives large values of both signs.
    u.kUlTotal = static_cast<std::int32_t>(static_cast<std::uint32_t>(u.kUlTotal) * 7u + static_cast<std::uint32_t>(i));
    u.security = static_cast<std::int16_t>(u.security * 3 - i);
    u.name.push_back(static_cast<char>('A' + i));
    // Encoded after the changes, and u is carried on, so each record has a name one letter longer
    // than the one before.
    c.recordBytes.push_back(encodeUserRecord(u));
  }
  c.oldContents = std::string(5000, 'o');
  // Counting up from 99990, twelve records reach 100001, and the number grows from five to six
  // digits on the way.
  c.firstRecordNumber = 99990;
  c.userCount = 100002;
  EXPECT_EQ(compareSheetWays(c), "");
}

}  // namespace
}  // namespace kestrane::sheet
