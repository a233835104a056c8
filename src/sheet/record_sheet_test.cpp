/*
 * Prints decoded records through printRecordSheet and compares the bytes a recording sink collects
 * with sheets written out by hand. The fixture holds the record, sink, fixed clock and compiled
 * sheet; a test changes the record, calls print() and checks either the whole output or a few
 * columns of the line belonging to a step label. Output accumulates in the sink, so a test that
 * prints repeatedly clears it first, unless it wants the sheets back to back. Failure tests also
 * compare the step label, the error code and the exact bytes that got out before the failure.
 */
#include "sheet/record_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/program_title.h"
#include "testkit/failure_capture.h"
#include "testkit/fakes.h"
#include "testkit/sample_record.h"
#include "testkit/sheet_frame.h"

namespace kestrane::sheet {
namespace {

using testkit::FixedClock;
using testkit::RecordingSink;

// Four blanks, a corner, 39 rule bytes, a panel join, 29 rule bytes and a corner: 4 + 1 + 39 + 1 +
// 29 + 1 = 75 bytes. Both borders must stay defined above the expected sheets, which copy them
// during static initialization in the order of this source.
const std::string topBorder = "    \xDA" RULE39 "\xC2" RULE29 "\xBF";
const std::string bottomBorder = "    \xC0" RULE39 "\xC1" RULE29 "\xD9";

// Alice's sheet, record 1 of 42, on 12-23-2026.
const std::vector<std::string> aliceSheet = {
    "     KESTRANE v1.2     12-23-2026",
    topBorder,
    "    " V "  Name: ALICE                          " V "    Record     1 of    42    " V,
    "    " V " Alias: WONDER                         " DL RULE29 DR,
    "    " V "  City: OXFORD                         " V "      Locked Out: No         " V,
    "    " V " Pword: *************** DOB:  05-04-52 " V "         Deleted: No         " V,
    "    " V " Phone: 555-0100       Security:    10 " DL RULE29 DR,
    "    " DL RULE39 DR "     Expert Mode: Expert     " V,
    "    " V "      First Call: 01-02-95             " V "     Chat Status: Available  " V,
    "    " V "       Last Call: 12-24-95 23:59       " V "          Editor: Full       " V,
    "    " V " Last File Check: 12-20-95             " V "      Check Msgs: Yes        " V,
    "    " V " Subscriber Till: 12-31-99             " V "        Protocol: Z          " V,
    "    " V " Time Left Today:    60 minutes        " DL RULE29 DR,
    "    " V " Num Calls Total:    42                " V " Files U/L Total:         12 " V,
    "    " V " Num Calls Today:     2                " V "     K U/L Total:        567 " V,
    "    " DL RULE39 DR " Files D/L Total:         34 " V,
    "    " V " Vandrel [X] Logon Screen      [ ] ZIP " V " Files D/L Today:          5 " V,
    "    " V "         [ ] Goodbye Screen    [ ] LHA " V "     K D/L Total:       8901 " V,
    "    " V "         [X] Bulletins         [X] ARJ " V "     K D/L Today:          2 " V,
    "    " V "         [ ] New Files         [ ] ARC " V "  Last File Area:          7 " V,
    "    " V "         [X] Newsletter        [ ] PAK " V "  Last Mesg Area:          3 " V,
    "    " V "         [ ] Net Status                " V " Messages posted:         77 " V,
    bottomBorder,
};

// A record whose texts and numbers fill their slots, record 99999 of 99999.
boarddata::UserRecord fullRecord() {
  boarddata::UserRecord r;
  // The slot is 30 bytes wide, so the sheet ends the name at 3.
  r.name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";  // 31 bytes: the last one is cut
  r.pword = "ABCDEFGHIJKLMNOP";
  r.city = "LLANFAIRPWLLGWYNGYLLGOGERYCHWY";
  // 13 bytes for a slot of 12: the final 7 is dropped.
  r.phone = "(555)123-4567";
  r.dob = "12-31-99";
  r.firstCall = "01-01-80";
  // 15 bytes for a slot of 14, so the X must not appear.
  r.lastCall = "12-31-99 23:59X";
  r.lastFileCheck = "11-11-11";
  // The sign takes one of the five columns, which makes this a full slot, as with -9999 below.
  r.security = -1234;
  r.numCallsTotal = 12345;
  r.timeLeftToday = 32767;
  r.lastMesgArea = 32767;
  r.lastFileArea = 10000;
  // The highest code a one-byte text can hold; it comes out as the byte 0xFF.
  r.protocol = 255;
  r.expertMode = 2;
  r.lockedOut = 1;
  r.deleted = 1;
  r.numCallsToday = -9999;
  r.logonScreen = 1;
  r.goodbyeScreen = 1;
  r.bulletins = 1;
  r.newFiles = 1;
  r.newsletter = 1;
  r.netStatus = 1;
  r.filesUlTotal = 2147483648.0f;  // held from the count 2147483647
  r.filesDlTotal = 1000000000.0f;
  r.kUlTotal = 2147483520.0f;
  r.kDlTotal = -123456792.0f;       // held from the count -123456789
  r.messagesPosted = 1234567936.0f;  // held from the count 1234567890
  r.editor = 1;
  r.chatStatus = 1;
  r.checkMsgs = 2;
  r.subscriberTill = "99-99-99";
  r.alias = "abcdefghijklmnopqrstuvwxyz0123";
  r.filesDlToday = 1073741824.0f;
  // The lowest 32-bit integer, so the conversion still fits: -2147483648 / 1024 = -2097152.
  r.bytesDlToday = -2147483648.0f;
  // The record counts archivers from 0 while the marks in the sheet's table run from 1 to 5, so 4
  // marks the fifth row, PAK.
  r.archiver = 4;
  return r;
}

// Expected output for fullRecord(). Texts longer than their slots are cut on the right, and
// numbers appear as the float holds them, not as the count they came from: 1234567890 shows as
// 1234567936.
const std::vector<std::string> fullSheet = {
    "     KESTRANE v1.2     12-23-2026",
    topBorder,
    "    " V "  Name: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 " V "    Record 99999 of 99999    " V,
    "    " V " Alias: abcdefghijklmnopqrstuvwxyz0123 " DL RULE29 DR,
    "    " V "  City: LLANFAIRPWLLGWYNGYLLGOGERYCHWY " V "      Locked Out: Yes        " V,
    "    " V " Pword: *************** DOB:  12-31-99 " V "         Deleted: Yes        " V,
    "    " V " Phone: (555)123-456   Security: -1234 " DL RULE29 DR,
    "    " DL RULE39 DR "     Expert Mode: Super      " V,
    "    " V "      First Call: 01-01-80             " V "     Chat Status: Unavailabl " V,
    "    " V "       Last Call: 12-31-99 23:59       " V "          Editor: Line       " V,
    "    " V " Last File Check: 11-11-11             " V "      Check Msgs: ???        " V,
    "    " V " Subscriber Till: 99-99-99             " V "        Protocol: \xFF"
    "          " V,
    "    " V " Time Left Today: 32767 minutes        " DL RULE29 DR,
    "    " V " Num Calls Total: 12345                " V " Files U/L Total: 2147483648 " V,
    "    " V " Num Calls Today: -9999                " V "     K U/L Total: 2147483520 " V,
    "    " DL RULE39 DR " Files D/L Total: 1000000000 " V,
    "    " V " Vandrel [X] Logon Screen      [ ] ZIP " V " Files D/L Today: 1073741824 " V,
    "    " V "         [X] Goodbye Screen    [ ] LHA " V "     K D/L Total: -123456792 " V,
    "    " V "         [X] Bulletins         [ ] ARJ " V "     K D/L Today:   -2097152 " V,
    "    " V "         [X] New Files         [ ] ARC " V "  Last File Area:      10000 " V,
    "    " V "         [X] Newsletter        [X] PAK " V "  Last Mesg Area:      32767 " V,
    "    " V "         [X] Net Status                " V " Messages posted: 1234567936 " V,
    bottomBorder,
};

// Ends each of the first `count` lines with CR LF, as the sheet does. `count` must not exceed the
// number of lines. A smaller count gives the complete lines that come before a failing one.
std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += lines[i] + "\r\n";
  return text;
}

std::string joined(const std::vector<std::string>& lines) { return joined(lines, lines.size()); }

// Cuts at each CR LF and drops it. Bytes after the last CR LF become a final line, so an
// unfinished line still shows up; output that ends in CR LF adds no empty line.
std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start != bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The sheet's line that a step writes: 0 is the heading, 2 the name line.
std::size_t lineOfStep(int step) { return 2 + static_cast<std::size_t>(step - 2190) / 10; }

// GoogleTest builds a new fixture for each test, so changes to the record, clock or sink settings
// do not leak between tests. Within one test they persist, which is why loops reset what they
// changed.
class RecordSheetTest : public ::testing::Test {
 protected:
  boarddata::UserRecord record = testkit::aliceRecord();
  RecordingSink sink;
  FixedClock clock;
  CompiledSheet sheet{base::programTitle};

  // The defaults match the "1 of 42" in aliceSheet; a test that compares against fullSheet has to
  // pass 99999 twice.
  void print(float recordNumber = 1, float userCount = 42) {
    printRecordSheet(record, recordNumber, userCount, sheet, sink, clock);
  }
  std::vector<std::string> lines() { return splitLines(sink.bytes); }
  // Columns `column` to `column + width - 1` of the line of `step`.
  std::string columns(int step, std::size_t column, std::size_t width) {
    std::vector<std::string> all = lines();
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // string, so the count is expected here and tested again before indexing.
    EXPECT_EQ(all.size(), 23u);
    if (all.size() != 23u) return {};
    return all[lineOfStep(step)].substr(column - 1, width);
  }
  base::Failure failureOfPrint() {
    return testkit::requireFailure([&] { print(); });
  }
};

TEST_F(RecordSheetTest, ExpectedSheetsHaveTheSheetGeometry) {
  // Guards the hand-written lines of this test: every boxed line is 75 bytes
  // with its rules in columns 5 and 75.
  for (const auto* sheet : {&aliceSheet, &fullSheet}) {
    ASSERT_EQ(sheet->size(), 23u);
    // Five blanks, 13 bytes of title, five blanks and 10 bytes of date make 33.
    EXPECT_EQ((*sheet)[0].size(), 33u);
    for (std::size_t i = 1; i < sheet->size(); ++i) {
      const std::string& line = (*sheet)[i];
      // Stops the test on a wrong length, because the checks below index up to position 74.
      ASSERT_EQ(line.size(), 75u) << "line " << i;
      EXPECT_EQ(line.substr(0, 4), "    ") << "line " << i;
      EXPECT_NE(std::string_view("\xDA\xB3\xC3\xC0").find(line[4]), std::string_view::npos) << "line " << i;
      // Column 45 separates the two panels. Its byte varies with the line: a join in the borders,
      // a plain vertical, or a divider end where a rule runs on one side only.
      EXPECT_NE(std::string_view("\xC2\xB3\xB4\xC3\xC1").find(line[44]), std::string_view::npos) << "line " << i;
      EXPECT_NE(std::string_view("\xBF\xB3\xB4\xD9").find(line[74]), std::string_view::npos) << "line " << i;
    }
  }
}

TEST_F(RecordSheetTest, WritesTheWholeSheet) {
  print();
  EXPECT_EQ(sink.bytes, joined(aliceSheet));
  // The printer enters the return step after the bottom border, so the label left behind is 2990
  // and not the border's 2390.
  EXPECT_EQ(base::currentStep(), 2990);
}

TEST_F(RecordSheetTest, SlotsFilledToTheirWidth) {
  record = fullRecord();
  print(99999, 99999);
  EXPECT_EQ(sink.bytes, joined(fullSheet));
}

TEST_F(RecordSheetTest, RecordCountsTooWideForTheirSlotsLengthenTheNameLine) {
  print(100000, 100000);
  std::vector<std::string> expected = aliceSheet;
  // A number too wide for its slot is written whole after a percent sign. 100000 takes 7 bytes in
  // place of 5, twice on this line, so 75 grows to 79 and the right frame moves out by 4.
  expected[2] = "    " V "  Name: ALICE                          " V "    Record %100000 of %100000    " V;
  ASSERT_EQ(expected[2].size(), 79u);
  EXPECT_EQ(sink.bytes, joined(expected));
}

TEST_F(RecordSheetTest, PasswordIsAlwaysMasked) {
  for (const char* pword : {"", "secret", "ABCDEFGHIJKLMNOP"}) {
    sink.bytes.clear();
    record.pword = pword;
    print();
    EXPECT_EQ(columns(2220, 14, 15), "***************");
    // Searching for an empty string succeeds at position 0, so the empty password would fail this
    // check for no reason.
    if (*pword != '\0') {
      EXPECT_EQ(sink.bytes.find(pword), std::string::npos) << pword;
    }
  }
}

// One code value and the text it must show. The column is not stored because these slots all start
// at column 64; `width` is the full slot, so padding and cutting are checked too.
struct CodeCase {
  float boarddata::UserRecord::*field;
  float value;
  int step;
  std::size_t width;
  std::string shown;
};

TEST_F(RecordSheetTest, CodeTables) {
  // Values outside a table show question marks instead of failing. 0.5 is there to show that a
  // fraction is not rounded to a neighbouring code, and "Unavailabl" is cut by its slot of 10.
  const std::vector<CodeCase> cases = {
      {&boarddata::UserRecord::lockedOut, 0, 2210, 3, "No "},
      {&boarddata::UserRecord::lockedOut, 1, 2210, 3, "Yes"},
      {&boarddata::UserRecord::lockedOut, 2, 2210, 3, "???"},
      {&boarddata::UserRecord::lockedOut, -1, 2210, 3, "???"},
      {&boarddata::UserRecord::lockedOut, 0.5f, 2210, 3, "???"},
      {&boarddata::UserRecord::deleted, 0, 2220, 3, "No "},
      {&boarddata::UserRecord::deleted, 1, 2220, 3, "Yes"},
      {&boarddata::UserRecord::deleted, 2, 2220, 3, "???"},
      {&boarddata::UserRecord::expertMode, 0, 2240, 8, "Novice  "},
      {&boarddata::UserRecord::expertMode, 1, 2240, 8, "Expert  "},
      {&boarddata::UserRecord::expertMode, 2, 2240, 8, "Super   "},
      {&boarddata::UserRecord::expertMode, 3, 2240, 8, "???     "},
      {&boarddata::UserRecord::chatStatus, 0, 2250, 10, "Available "},
      {&boarddata::UserRecord::chatStatus, 1, 2250, 10, "Unavailabl"},
      {&boarddata::UserRecord::chatStatus, 2, 2250, 10, "???       "},
      {&boarddata::UserRecord::editor, 0, 2260, 4, "None"},
      {&boarddata::UserRecord::editor, 1, 2260, 4, "Line"},
      {&boarddata::UserRecord::editor, 2, 2260, 4, "Full"},
      {&boarddata::UserRecord::editor, 3, 2260, 4, "??? "},
      {&boarddata::UserRecord::checkMsgs, 0, 2270, 3, "Yes"},
      {&boarddata::UserRecord::checkMsgs, 1, 2270, 3, "No "},
      {&boarddata::UserRecord::checkMsgs, 2, 2270, 3, "???"},
  };
  for (const auto& c : cases) {
    // Starts again from Alice's record so that the previous case's code does not stay set.
    record = testkit::aliceRecord();
    record.*c.field = c.value;
    sink.bytes.clear();
    print();
    EXPECT_EQ(columns(c.step, 64, c.width), c.shown) << "step " << c.step << " value " << c.value;
  }
}

// A flag of the record and the label of the line that shows it. The failure test derives the label
// of the step that prepares the flag from the same row.
struct FlagRow {
  float boarddata::UserRecord::*field;
  int step;
};

const std::vector<FlagRow> flagRows = {
    {&boarddata::UserRecord::logonScreen, 2330}, {&boarddata::UserRecord::goodbyeScreen, 2340},
    {&boarddata::UserRecord::bulletins, 2350},   {&boarddata::UserRecord::newFiles, 2360},
    {&boarddata::UserRecord::newsletter, 2370},  {&boarddata::UserRecord::netStatus, 2380},
};

TEST_F(RecordSheetTest, FlagMarks) {
  struct Mark {
    float value;
    std::string shown;
  };
  for (const auto& row : flagRows) {
    // Only 1 gives an X. 32766 is the largest value tried that still prints; 32767 and -1 raise
    // errors, which the failure test covers.
    for (const Mark& mark : {Mark{0, " "}, Mark{1, "X"}, Mark{2, " "}, Mark{32766, " "}}) {
      record = testkit::aliceRecord();
      record.*row.field = mark.value;
      sink.bytes.clear();
      print();
      EXPECT_EQ(columns(row.step, 15, 3), "[" + mark.shown + "]") << "step " << row.step << " flag " << mark.value;
    }
  }
}

TEST_F(RecordSheetTest, ArchiverMarksExactlyOneRow) {
  // Position in this array is the archiver code, so the order of the rows matters.
  const int rows[] = {2330, 2340, 2350, 2360, 2370};  // ZIP, LHA, ARJ, ARC, PAK
  for (int archiver = 0; archiver <= 4; ++archiver) {
    record.archiver = static_cast<float>(archiver);
    sink.bytes.clear();
    print();
    for (int i = 0; i < 5; ++i) {
      // Checking all five rows also shows that the mark of the previous code has gone, since the
      // same record is printed again.
      EXPECT_EQ(columns(rows[i], 37, 3), i == archiver ? "[X]" : "[ ]") << "archiver " << archiver << " row " << i;
    }
  }
}

TEST_F(RecordSheetTest, ProtocolLetter) {
  struct Case {
    float protocol;
    std::string shown;
  };
  // The length is given for code 0 because a plain literal would end at the NUL and compare as
  // empty.
  for (const Case& c : {Case{90, "Z "}, Case{0, std::string("\0 ", 2)}, Case{255, "\xFF "}, Case{32, "  "}}) {
    record.protocol = c.protocol;
    sink.bytes.clear();
    print();
    EXPECT_EQ(columns(2280, 64, 2), c.shown) << "protocol " << c.protocol;
    // A NUL or 0xFF still takes exactly one column, so the rest of the line keeps its place.
    EXPECT_EQ(lines()[lineOfStep(2280)].size(), 75u);
  }
}

TEST_F(RecordSheetTest, KilobytesDownloadedToday) {
  struct Case {
    float held;  // the held value of the stored byte count
    std::string shown;
  };
  // Division truncates toward zero: -1 gives 0 and -1025 gives -1. The last three start from the
  // rounded float, so a stored 33554431 is held as 33554432 and shows 32768, although dividing the
  // stored count would give 32767.
  const std::vector<Case> cases = {
      {1023, "         0"},
      {1024, "         1"},
      {2047, "         1"},
      {-1, "         0"},
      {-1024, "        -1"},
      {-1025, "        -1"},
      {-2147483648.0f, "  -2097152"},
      {16777216.0f, "     16384"},    // stored 16777217
      {33554432.0f, "     32768"},    // stored 33554431
      {2147483520.0f, "   2097151"},  // stored 2147483583
  };
  for (const auto& c : cases) {
    record.bytesDlToday = c.held;
    sink.bytes.clear();
    print();
    EXPECT_EQ(columns(2350, 64, 10), c.shown) << "bytes " << c.held;
  }
}

TEST_F(RecordSheetTest, DateIsReadForEverySheet) {
  clock.date = {2027, 1, 5};
  print();
  // One read for each sheet: a date kept from the first would put 01-05-2027 on the second as
  // well.
  EXPECT_EQ(clock.reads, 1);
  clock.date = {2027, 1, 6};
  record = fullRecord();
  print(99999, 99999);
  EXPECT_EQ(clock.reads, 2);

  // Nothing of the first sheet (its archiver, its flags) carries over.
  std::vector<std::string> first = aliceSheet;
  first[0] = "     KESTRANE v1.2     01-05-2027";
  std::vector<std::string> second = fullSheet;
  second[0] = "     KESTRANE v1.2     01-06-2027";
  // The sink was not cleared between the two prints, so it holds both sheets in order.
  EXPECT_EQ(sink.bytes, joined(first) + joined(second));
}

// A change to Alice's record, with the label, code and output its failure must give. `written` is
// empty where the value fails while the sheet's texts are being prepared, before the heading goes
// out.
struct FailureCase {
  std::string what;
  std::function<void(boarddata::UserRecord&)> change;
  base::StepLabel label;
  base::ErrorCode code;
  std::string written;
};

TEST_F(RecordSheetTest, FailuresReportTheirStepWithTheLineWrittenSoFar) {
  std::vector<FailureCase> cases;
  for (const auto& row : flagRows) {
    // The flags are prepared at labels 10 apart, in the order of their lines: bulletins, shown at
    // 2350, is prepared at 2060 + 20 = 2080.
    const base::StepLabel step = static_cast<base::StepLabel>(2060 + (row.step - 2330));
    // The closure keeps a reference to the row and runs in the later loop. That holds because
    // `row` refers to an element of flagRows; a loop variable held by value would be gone by then.
    cases.push_back({"flag -1", [&row](boarddata::UserRecord& r) { r.*row.field = -1; }, step, 5, ""});
    cases.push_back({"flag 32767", [&row](boarddata::UserRecord& r) { r.*row.field = 32767; }, step, 6, ""});
  }
  cases.push_back({"archiver 5", [](boarddata::UserRecord& r) { r.archiver = 5; }, 2130, 5, ""});
  cases.push_back({"archiver -1", [](boarddata::UserRecord& r) { r.archiver = -1; }, 2130, 5, ""});
  cases.push_back({"archiver 32767", [](boarddata::UserRecord& r) { r.archiver = 32767; }, 2130, 6, ""});
  // With two bad values the one prepared first is reported: bulletins at 2080 comes before the
  // archiver at 2130.
  cases.push_back({"bulletins -1, archiver 7",
                   [](boarddata::UserRecord& r) {
                     r.bulletins = -1;
                     r.archiver = 7;
                   },
                   2080, 5, ""});
  // The protocol code is converted only when its slot is reached, so the lines above it and the 63
  // bytes before the slot are already out.
  const std::string upToProtocol = joined(aliceSheet, lineOfStep(2280)) + aliceSheet[lineOfStep(2280)].substr(0, 63);
  cases.push_back({"protocol 256", [](boarddata::UserRecord& r) { r.protocol = 256; }, 2280, 5, upToProtocol});
  cases.push_back({"protocol -1", [](boarddata::UserRecord& r) { r.protocol = -1; }, 2280, 5, upToProtocol});
  const std::string upToKilobytes = joined(aliceSheet, lineOfStep(2350)) + aliceSheet[lineOfStep(2350)].substr(0, 63);
  // The stored counts 2147483584 and 2147483647 are both held as 2^31.
  cases.push_back(
      {"bytes 2^31", [](boarddata::UserRecord& r) { r.bytesDlToday = 2147483648.0f; }, 2350, 6, upToKilobytes});

  for (const auto& c : cases) {
    record = testkit::aliceRecord();
    c.change(record);
    sink.bytes.clear();
    base::Failure failure = failureOfPrint();
    EXPECT_EQ(failure.label, c.label) << c.what;
    EXPECT_EQ(failure.code, c.code) << c.what;
    EXPECT_EQ(sink.bytes, c.written) << c.what;
  }
}

TEST_F(RecordSheetTest, ChannelFailureStopsTheLineWithItsLabel) {
  // The heading takes 35 bytes with its line end, every other line 77.
  struct Case {
    std::size_t failAfter;
    base::StepLabel label;
  };
  const std::string whole = joined(aliceSheet);
  ASSERT_EQ(whole.size(), 35u + 22u * 77u);
  // Each count picks where the channel gives up. 34 leaves out only the heading's line feed, so
  // the label is still 2170, while 35 completes the heading and fails at 2180. 450 is 30 bytes
  // into the phone line, which begins at 35 + 5 * 77 = 420.
  for (const Case& c : {Case{0, 2170}, Case{34, 2170}, Case{35, 2180}, Case{450, 2230}, Case{35 + 10 * 77 + 63, 2280},
                        Case{35 + 21 * 77, 2390}, Case{whole.size() - 1, 2390}}) {
    sink.bytes.clear();
    sink.failAfter = c.failAfter;
    sink.failCode = base::error::deviceFault;
    base::Failure failure = failureOfPrint();
    EXPECT_EQ(failure.code, base::error::deviceFault) << c.failAfter;
    EXPECT_EQ(failure.label, c.label) << c.failAfter;
    // What was accepted before the failure must be an exact prefix of the sheet, with nothing
    // lost, repeated or written afterwards.
    EXPECT_EQ(sink.bytes, whole.substr(0, c.failAfter)) << c.failAfter;
  }
}

#undef V
#undef DL
#undef DR
#undef RULE29
#undef RULE39

}  // namespace
}  // namespace kestrane::sheet
