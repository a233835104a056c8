// A listing into KESTRANE.TXT paced by a pipe that pauses (a script feeding
// the keys): whenever the listing waits for its next key, a record changed
// meanwhile is listed as the file holds it at its turn, never as it was read
// ahead before the wait.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

const std::string formFeedLine = "\x0c\r\n";

void writeRecordAt(const std::string& file, int recordNumber, const UserFields& user) {
  const auto bytes = encodeUserRecord(user);
  const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(recordNumber - 1) * 256),
            static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// The sheet of an all-zero record as record 3 of 3: every text empty, every
// number 0, the code texts of 0 (Novice, Available, None, Yes), archiver 0
// on the ZIP row, protocol 0 the byte 0 and a blank.
std::string zeroSheetInFile() {
  const std::vector<std::string> box = {
      "    ┌───────────────────────────────────────┬─────────────────────────────┐",
      "    │  Name:                                │    Record     3 of     3    │",
      "    │ Alias:                                ├─────────────────────────────┤",
      "    │  City:                                │      Locked Out: No         │",
      "    │ Pword: *************** DOB:           │         Deleted: No         │",
      "    │ Phone:                Security:     0 ├─────────────────────────────┤",
      "    ├───────────────────────────────────────┤     Expert Mode: Novice     │",
      "    │      First Call:                      │     Chat Status: Available  │",
      "    │       Last Call:                      │          Editor: None       │",
      "    │ Last File Check:                      │      Check Msgs: Yes        │",
      "    │ Subscriber Till:                      │        Protocol: @         │",
      "    │ Time Left Today:     0 minutes        ├─────────────────────────────┤",
      "    │ Num Calls Total:     0                │ Files U/L Total:          0 │",
      "    │ Num Calls Today:     0                │     K U/L Total:          0 │",
      "    ├───────────────────────────────────────┤ Files D/L Total:          0 │",
      "    │ Vandrel [ ] Logon Screen      [X] ZIP │ Files D/L Today:          0 │",
      "    │         [ ] Goodbye Screen    [ ] LHA │     K D/L Total:          0 │",
      "    │         [ ] Bulletins         [ ] ARJ │     K D/L Today:          0 │",
      "    │         [ ] New Files         [ ] ARC │  Last File Area:          0 │",
      "    │         [ ] Newsletter        [ ] PAK │  Last Mesg Area:          0 │",
      "    │         [ ] Net Status                │ Messages posted:          0 │",
      "    └───────────────────────────────────────┴─────────────────────────────┘",
  };
  std::string bytes = sheetHeading() + "\r\n";
  for (const auto& line : box) {
    std::string cp = cp437(line);
    const auto at = cp.find('@');
    if (at != std::string::npos) cp.replace(at, 1, std::string("\0 ", 2));
    bytes += cp + "\r\n";
  }
  return bytes;
}

struct Change {
  const char* name;
  std::function<void(const std::string& usersFile)> apply;
  // The third sheet and what follows it in the file, and the screen's last line.
  std::function<std::string()> thirdSheet;
  std::string outputEnd;
};

const Change changes[] = {
    {"RewrittenRecord", [](const std::string& users) { writeRecordAt(users, 3, alice()); },
     [] { return aliceSheetInFile(3, 3) + formFeedLine; }, "[Esc]? f"},
    {"RecordCutOff",
     // Record 3 is past the end of the file now: it reads as zeros.
     [](const std::string& users) { ASSERT_EQ(truncate(users.c_str(), 2 * 256), 0); },
     [] { return zeroSheetInFile() + formFeedLine; }, "[Esc]? f"},
    {"RecordMadeInvalid",
     [](const std::string& users) {
       UserFields bad = alice();
       bad.protocol = 300;
       writeRecordAt(users, 3, bad);
     },
     [] {
       // The sheet up to the protocol slot, where it fails.
       const auto lines = splitLines(aliceSheetInFile(3, 3));
       std::string bytes;
       for (std::size_t l = 0; l < 11; ++l) bytes += lines[l] + "\r\n";
       const std::string slot = "Protocol: ";
       return bytes + lines[11].substr(0, lines[11].find(slot) + slot.size());
     },
     "[Esc]? f\nError 5 in line 2280 .\n"},
};

class PacedListingTest : public ::testing::TestWithParam<int> {};

TEST_P(PacedListingTest, ARecordChangedWhileTheListingWaitsIsListedAsTheFileHoldsIt) {
  const Change& change = changes[GetParam()];
  TempDir dir;
  writeBoard(dir.path(), Board{{plainUser("AMY"), plainUser("BOB"), plainUser("CAROL")}});
  RunOptions options;
  options.workingDirectory = dir.path();
  // The prompt and the two polls of each of the first two records; the poll
  // before the third record then waits for its key.
  options.input = "fxxxx";
  RunningProgram program(options);
  program.waitForInputTaken();
  change.apply(dir / "BOARD/MWORK/USERS.DAT");
  program.send("xx");
  program.closeInput();
  RunResult result = program.wait();
  EXPECT_EQ(result.exitStatus, 0);
  const std::string file = readFile(dir / "KESTRANE.TXT");
  // Two sheets and their form-feed lines before the wait.
  std::size_t afterTwo = 0;
  for (int i = 0; i < 2; ++i) {
    afterTwo = file.find(formFeedLine, afterTwo);
    ASSERT_NE(afterTwo, std::string::npos);
    afterTwo += formFeedLine.size();
  }
  EXPECT_EQ(file.substr(afterTwo), change.thirdSheet());
  EXPECT_TRUE(result.output.ends_with(change.outputEnd)) << result.output;
}

std::string changeName(const ::testing::TestParamInfo<int>& info) { return changes[info.param].name; }

INSTANTIATE_TEST_SUITE_P(PacedByAPipe, PacedListingTest, ::testing::Range(0, static_cast<int>(std::size(changes))),
                         changeName);

}  // namespace
}  // namespace kestrane::e2e
