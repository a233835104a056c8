// Listing to the screen in a real terminal: one sheet a page, a key pages on,
// Esc ends with the sheet still shown; the terminal is put back at the end.

#include <gtest/gtest.h>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "testkit/cp437_reference.h"

namespace kestrane::e2e {
namespace {

class ScreenListingTest : public ::testing::Test {
 protected:
  void SetUp() override { writeBoard(dir.path(), Board{{alice(), plainUser("BOB"), plainUser("CAROL")}}); }

  void expectAliceSheet(const std::vector<std::string>& rows) {
    EXPECT_EQ(rows[0], sheetHeading());
    auto box = aliceBoxLines();
    for (std::size_t i = 0; i < box.size(); ++i) EXPECT_EQ(rows[i + 1], box[i]) << "row " << i + 2;
    EXPECT_EQ(rows[23], "");
    EXPECT_EQ(rows[24], "");
  }

  TempDir dir;
};

TEST_F(ScreenListingTest, EachSheetOnACleanPageAndEscKeepsTheSheetShown) {
  auto before = snapshot(dir / "BOARD");
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  // The cursor waits below the sheet, at the start of row 24.
  auto rows = term.waitForSheet("ALICE");
  expectAliceSheet(rows);
  term.sendText(" ");
  rows = term.waitForSheet("BOB");
  EXPECT_EQ(rows[0], sheetHeading());
  EXPECT_NE(rows[2].find("Name: BOB"), std::string::npos);
  EXPECT_NE(rows[2].find("Record     2 of     3"), std::string::npos);
  EXPECT_EQ(screenText(rows).find("ALICE"), std::string::npos);
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  rows = term.screen();
  EXPECT_NE(rows[2].find("Name: BOB"), std::string::npos) << "the sheet stays after Esc";
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
}

TEST_F(ScreenListingTest, PagingPastTheLastSheetLeavesTheScreenClearedAndTheTerminalRestored) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("S");
  term.waitForSheet("ALICE");
  term.sendKeys("Enter");
  term.waitForSheet("BOB");
  term.sendKeys("F1");  // any key pages on, a two-byte one too
  term.waitForSheet("CAROL");
  term.sendText("x");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  auto rows = term.screen();
  for (int r = 0; r < 25; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << r + 1;
}

TEST_F(ScreenListingTest, ASheetValueRejectedShowsTheSheetUpToItsLineAndTheMessage) {
  UserFields bad = alice();
  bad.protocol = 256;
  writeBoard(dir.path(), Board{{bad}});
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  EXPECT_EQ(term.waitForExit(), 0);
  auto rows = term.screen();
  EXPECT_EQ(rows[0], sheetHeading());
  // The protocol line stops in front of its slot; the trap's line end ends it.
  const std::string protocolLine = aliceBoxLines(1, 1)[10];
  EXPECT_EQ(rows[11], protocolLine.substr(0, protocolLine.find("Protocol:") + 9));
  EXPECT_EQ(rows[12], "Error 5 in line 2280 .");
}

TEST_F(ScreenListingTest, PrinterChosenAndNoSpoolerGivesPrinterError) {
  ProgramInTmux term(dir.path(), {"PATH=/nonexistent"});
  term.waitForText("[Esc]?");
  term.sendText("p");
  EXPECT_EQ(term.waitForExit(), 0);
  auto rows = term.screen();
  EXPECT_EQ(rows[12], " Output to [S]creen, [P]rinter, [F]ile or [Esc]? p");
  EXPECT_EQ(rows[13], "Printer error.");
}

TEST_F(ScreenListingTest, AFullDiskMetOnlyByTheTrapsCloseAsksForAKey) {
  UserFields bad = alice();
  bad.protocol = -1;
  writeBoard(dir.path(), Board{{bad}});
  // A file-size limit of one 512-byte block: the trap cannot write out the
  // rest of the sheet held when the protocol is rejected.
  ProgramInTmux term(dir.path(), {}, "ulimit -f 1");
  term.waitForText("[Esc]?");
  term.sendText("f");
  auto rows = term.waitForText("Hit any key");
  EXPECT_EQ(rows[12], " Output to [S]creen, [P]rinter, [F]ile or [Esc]? f");
  EXPECT_EQ(rows[13], "Error 5 in line 2280 .");
  EXPECT_EQ(rows[15], "Disk full in line 4030 of module KESTRAN  at address 0005:08E8");
  EXPECT_EQ(rows[17], "Hit any key to return to system");
  EXPECT_TRUE(term.running()) << "it waits for a key";
  term.sendText("q");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceSheetInFile(1).substr(0, 512));
}

// Names and cities made of the bytes 128 to 255, each shown as its code page
// 437 glyph; the no-break space 255 looks like a blank, and the terminal is
// sent one. Each text ends in "|", so that the trim keeps its last byte.
TEST_F(ScreenListingTest, TheBytesAbove127OfANameAndACityShowAsTheirGlyphs) {
  std::vector<std::string> texts;  // as written, code page 437
  std::vector<std::string> shown;  // as the terminal shows them, UTF-8
  for (int from = 128; from < 256; from += 29) {
    std::string text, glyphs;
    for (int b = from; b < from + 29 && b < 256; ++b) {
      text.push_back(static_cast<char>(b));
      glyphs += b == 0xFF ? " " : testkit::cp437Reference[b].utf8;
    }
    texts.push_back(text + "|");
    shown.push_back(glyphs + "|");
  }
  texts.push_back("|");
  shown.push_back("|");
  Board board;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    UserFields user = alice();
    user.name = texts[i];
    user.city = texts[i + 1];
    board.users.push_back(user);
  }
  writeBoard(dir.path(), board);
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  const std::string count = std::to_string(board.users.size());
  // Each slot is 30 wide: the rest of it is blanks.
  auto slot = [&](std::size_t text) { return shown[text] + std::string(30 - texts[text].size(), ' '); };
  for (std::size_t user = 0; user < board.users.size(); ++user) {
    const std::string record = std::to_string(user + 1);
    SCOPED_TRACE("record " + record);
    auto rows = term.waitForSheet("Record " + std::string(5 - record.size(), ' ') + record + " of " +
                                  std::string(5 - count.size(), ' ') + count);
    EXPECT_TRUE(rows[2].starts_with("    │  Name: " + slot(2 * user) + " │")) << rows[2];
    EXPECT_TRUE(rows[4].starts_with("    │  City: " + slot(2 * user + 1) + " │")) << rows[4];
    term.sendText(" ");
  }
  EXPECT_EQ(term.waitForExit(), 0);
}

}  // namespace
}  // namespace kestrane::e2e
