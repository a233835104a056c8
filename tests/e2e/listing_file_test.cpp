// Listing to KESTRANE.TXT with redirected input: what the file holds, and the
// message the screen shows when the listing fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

const std::string formFeedLine = "\x0c\r\n";

class FileListingTest : public ::testing::Test {
 protected:
  void writeThreeUsers() { writeBoard(dir.path(), Board{{alice(), plainUser("BOB"), plainUser("CAROL")}}); }

  RunResult run(const std::string& input, std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
    before = snapshot(dir / "BOARD");
    RunOptions options;
    options.workingDirectory = dir.path();
    options.input = input;
    options.fileSizeLimit = fileSizeLimit;
    RunResult result = runRedirected(options);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(snapshot(dir / "BOARD"), before) << "a board file changed";
    return result;
  }

  std::string listing() { return readFile(dir / "KESTRANE.TXT"); }

  TempDir dir;
  std::vector<std::pair<std::string, std::string>> before;
};

std::vector<std::string> sheets(const std::string& file) {
  std::vector<std::string> parts;
  std::size_t start = 0, end;
  while ((end = file.find(formFeedLine, start)) != std::string::npos) {
    parts.push_back(file.substr(start, end - start));
    start = end + formFeedLine.size();
  }
  parts.push_back(file.substr(start));
  return parts;
}

TEST_F(FileListingTest, HoldsEverySheetEachFollowedByAFormFeedLine) {
  writeThreeUsers();
  run("f" + std::string(6, 'x'));
  const std::string file = listing();
  auto parts = sheets(file);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[3], "") << "the form-feed line follows the last sheet too";
  EXPECT_EQ(parts[0], aliceSheetInFile());
  for (int i = 1; i <= 2; ++i) {
    auto lines = splitLines(parts[static_cast<std::size_t>(i)]);
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], sheetHeading());
    EXPECT_EQ(lines[2].substr(13, 5), i == 1 ? "BOB  " : "CAROL");
    EXPECT_EQ(lines[2].substr(49, 26), cp437("Record     " + std::to_string(i + 1) + " of     3    │"));
    for (std::size_t l = 1; l < lines.size(); ++l) EXPECT_EQ(lines[l].size(), 75u) << "line " << l;
  }
  // Each sheet: a heading of 33 bytes and 22 lines of 75, every line with CR LF.
  EXPECT_EQ(file.size(), 3u * (35 + 22 * 77 + 3));
  EXPECT_EQ(file.find("SECRET"), std::string::npos) << "a password reached the file";
}

TEST_F(FileListingTest, ReplacesAnOldLongerFileWhole) {
  writeThreeUsers();
  writeFile(dir / "KESTRANE.TXT", std::string(10000, '#'));
  // Esc at the poll after the first sheet.
  run("fx\x1b");
  EXPECT_EQ(listing(), aliceSheetInFile() + formFeedLine);
}

TEST_F(FileListingTest, EscAtTheFirstPollLeavesAnEmptyFile) {
  writeThreeUsers();
  writeFile(dir / "KESTRANE.TXT", std::string(10000, '#'));
  run("f\x1b");
  EXPECT_EQ(listing(), "");
}

TEST_F(FileListingTest, EndOfInputEndsTheListingWithWhatWasWrittenKept) {
  writeThreeUsers();
  RunResult result = run("fx");
  EXPECT_EQ(listing(), aliceSheetInFile() + formFeedLine);
  // The screen kept the banner, the prompt and the echo, nothing else.
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
}

TEST_F(FileListingTest, TheFormFeedLineIsFollowedByAKeyPoll) {
  writeThreeUsers();
  // "f" answers the prompt, the first "x" the poll before the first sheet,
  // the second the poll after its form-feed line; the poll before the second
  // sheet then meets the end of the input.
  run("fxx");
  EXPECT_EQ(listing(), aliceSheetInFile() + formFeedLine);
}

// USERS.DAT up to its largest size and past it (sparse files): the count of
// whole records, a file of 2^31 bytes or more counted as one of 2^31 - 1
// bytes, a count of seven digits shown with "%" in its slot of five. Run on
// 32-bit targets, where offsets past 2 GiB need 64-bit file sizes.
TEST_F(FileListingTest, UserFilesUpToTheLargestSizeAndPastItAreCountedInWholeRecords) {
  const struct {
    std::uint64_t bytes;
    const char* recordLine;  // from column 50 of the sheet's name line
  } cases[] = {
      {8388606u * 256 + 255, "Record     1 of %8388606    │"},
      {8388607u * 256, "Record     1 of %8388607    │"},
      {(std::uint64_t{1} << 31) - 1, "Record     1 of %8388607    │"},
      {(std::uint64_t{1} << 32) + 256 * 3, "Record     1 of %8388607    │"},
  };
  writeBoard(dir.path(), Board{{alice()}});
  const std::vector<std::string> aliceLines = splitLines(aliceSheetInFile(1));
  for (const auto& c : cases) {
    SCOPED_TRACE("USERS.DAT of " + std::to_string(c.bytes) + " bytes");
    std::filesystem::resize_file(std::filesystem::path(dir.path()) / "BOARD" / "MWORK" / "USERS.DAT", c.bytes);
    std::filesystem::remove(std::filesystem::path(dir.path()) / "KESTRANE.TXT");
    RunOptions options;
    options.workingDirectory = dir.path();
    options.input = "fx\x1b";  // the file, then Esc at the poll after the first sheet
    const RunResult result = runRedirected(options);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
    const std::string file = listing();
    ASSERT_TRUE(file.ends_with(formFeedLine)) << file;
    std::vector<std::string> lines = splitLines(file.substr(0, file.size() - formFeedLine.size()));
    ASSERT_EQ(lines.size(), aliceLines.size());
    EXPECT_EQ(lines[2].substr(49), cp437(c.recordLine));
    EXPECT_EQ(lines[2].substr(0, 49), aliceLines[2].substr(0, 49));
    lines[2] = aliceLines[2];
    EXPECT_EQ(lines, aliceLines) << "the sheet holds alice, today's date in its heading";
  }
}

TEST_F(FileListingTest, EmptyUserFileGivesAnEmptyListing) {
  writeBoard(dir.path(), Board{});
  RunResult result = run("f");
  EXPECT_EQ(listing(), "");
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
}

TEST_F(FileListingTest, MissingUserFilesAreCreatedEmpty) {
  writeBoard(dir.path(), Board{});
  std::remove((dir / "BOARD/MWORK/USERS.DAT").c_str());
  std::remove((dir / "BOARD/MWORK/USERS.SUP").c_str());
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "fxx";
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(readFile(dir / "BOARD/MWORK/USERS.DAT"), "");
  EXPECT_EQ(readFile(dir / "BOARD/MWORK/USERS.SUP"), "");
  EXPECT_EQ(listing(), "");
}

TEST_F(FileListingTest, ShortSupplementFileReadsAsZerosAndTheListingGoesOn) {
  Board board{{alice(), plainUser("BOB"), plainUser("CAROL")}};
  board.supplementRecords = 1;
  writeBoard(dir.path(), board);
  run("f" + std::string(6, 'x'));
  EXPECT_EQ(sheets(listing()).size(), 4u);
}

TEST_F(FileListingTest, SheetValueRejectedMidListing) {
  UserFields bad = plainUser("BOB");
  bad.protocol = 300;
  writeBoard(dir.path(), Board{{alice(), bad, plainUser("CAROL")}});
  RunResult result = run("f" + std::string(6, 'x'));
  EXPECT_TRUE(result.output.ends_with("[Esc]? f\nError 5 in line 2280 .\n")) << result.output;
  // Sheet 1 and its form-feed line, then sheet 2 up to the protocol slot:
  // heading, top border, nine lines, and columns 1 to 63 of the protocol line.
  auto parts = sheets(listing());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], aliceSheetInFile());
  auto lines = splitLines(parts[1]);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[11], cp437("    │ Subscriber Till:                      │        Protocol: "));
  EXPECT_FALSE(parts[1].ends_with("\r\n"));
}

TEST_F(FileListingTest, FullDiskAtASheetLine) {
  writeBoard(dir.path(), Board{{alice()}});
  // The second write-out (bytes 513 to 1024) meets the limit; byte 1025, the
  // one that found the block full, is in the Num Calls Total line.
  RunResult result = run("fxx", 1000);
  EXPECT_TRUE(result.output.ends_with("\nError 61 in line 2300 .\n")) << result.output;
  EXPECT_EQ(listing(), aliceSheetInFile(1).substr(0, 1000));
}

TEST_F(FileListingTest, FullDiskAtTheFormFeedLine) {
  // Twelve sheets of 1732 bytes and a thirteenth 14 bytes longer put byte
  // 22529, the first that finds the 44th block full, in its form-feed line.
  Board board;
  for (int i = 0; i < 12; ++i) board.users.push_back(plainUser("USER" + std::to_string(i)));
  UserFields wide = plainUser("WIDE");
  wide.security = wide.timeLeftToday = wide.numCallsTotal = wide.numCallsToday = -32768;
  wide.lastFileArea = wide.lastMesgArea = -32768;
  wide.messagesPosted = -2147483647 - 1;
  board.users.push_back(wide);
  writeBoard(dir.path(), board);
  RunResult result = run("f" + std::string(26, 'x'), 22100);
  EXPECT_TRUE(result.output.ends_with("\nError 61 in line 1485 .\n")) << result.output;
  const std::string file = listing();
  EXPECT_EQ(file.size(), 22100u);
  EXPECT_EQ(sheets(file).size(), 13u);
}

TEST_F(FileListingTest, FullDiskAtTheClose) {
  writeBoard(dir.path(), Board{{alice()}});
  RunResult result = run("fxx", 1600);
  EXPECT_TRUE(result.output.ends_with("\nError 61 in line 1510 .\n")) << result.output;
  EXPECT_EQ(listing(), aliceSheetInFile(1).substr(0, 1600));
}

TEST_F(FileListingTest, FullDiskMetOnlyByTheTrapsCloseIsASecondFailure) {
  UserFields bad = alice();
  bad.protocol = -1;
  writeBoard(dir.path(), Board{{bad}});
  // The first block fits the limit exactly; the rest, held when the protocol
  // is rejected, cannot be written out when the trap closes the file.
  RunResult result = run("fxx", 512);
  EXPECT_TRUE(result.output.ends_with("\nError 5 in line 2280 .\n"
                                      "\r\nDisk full in line 4030 of module KESTRAN  at address 0005:08E8\r\n"))
      << result.output;
  EXPECT_EQ(listing(), aliceSheetInFile(1).substr(0, 512));
}

TEST_F(FileListingTest, ScreenWithRedirectedInputEndsAtThePageWaitWhenTheInputEnds) {
  writeThreeUsers();
  // "s" answers the prompt, "x" the poll before the first sheet; the page
  // wait after it meets the end of the input.
  RunResult result = run("sx");
  std::string sheet = "\f" + sheetHeading() + "\n";
  for (const auto& line : aliceBoxLines()) sheet += line + "\n";
  EXPECT_TRUE(result.output.ends_with("[Esc]? s" + sheet)) << result.output;
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

class FailureMessageTest : public FileListingTest {};

TEST_F(FailureMessageTest, NoFileAreasAndNoConferences) {
  Board board{{alice()}};
  board.fileAreas = 0;
  board.conferences = 0;
  writeBoard(dir.path(), board);
  std::remove((dir / "BOARD/MWORK/USERS.SUP").c_str());
  RunResult result = run("fxx");
  EXPECT_TRUE(result.output.ends_with("[Esc]? f\nError 5 in line 1030 .\n")) << result.output;
  EXPECT_FALSE(fileExists(dir / "BOARD/MWORK/USERS.SUP"));
  EXPECT_FALSE(fileExists(dir / "KESTRANE.TXT"));
}

TEST_F(FailureMessageTest, SupplementRecordTooLong) {
  Board board{{alice()}};
  board.fileAreas = 4;
  board.conferences = 3276;  // 32760 + 8 = 32768 bytes a record
  board.supplementRecords = 0;
  writeBoard(dir.path(), board);
  RunResult result = run("fxx");
  EXPECT_TRUE(result.output.ends_with("[Esc]? f\nError 6 in line 1030 .\n")) << result.output;
}

TEST_F(FailureMessageTest, MissingDataDirectory) {
  writeFile(dir / "KESTRANE.CFG", "NOWHERE\r\n");
  RunResult result = run("f");
  EXPECT_TRUE(result.output.ends_with("abort the printout.\n\nError 76 in line 70 .\n")) << result.output;
  EXPECT_FALSE(fileExists(dir / "NOWHERE"));
}

TEST_F(FailureMessageTest, EmptyConfiguration) {
  writeFile(dir / "KESTRANE.CFG", "");
  RunResult result = run("f");
  EXPECT_TRUE(result.output.ends_with("abort the printout.\n\nError 62 in line 50 .\n")) << result.output;
}

}  // namespace
}  // namespace kestrane::e2e
