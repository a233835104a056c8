// Listing to the screen in a real terminal: one sheet a page, a key pages on,
// Esc ends with the sheet still shown; the terminal is put back at the end.

#include <gtest/gtest.h>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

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

}  // namespace
}  // namespace kestrane::e2e
