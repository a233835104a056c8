// The program in a real terminal up to the destination prompt.

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/prompt_screen.h"

namespace kestrane::e2e {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDirectories(dir / "BOARD/MWORK");
    writeFile(dir / "KESTRANE.CFG", "BOARD\r\n");
    writeFile(dir / "BOARD/MWORK/FAREA.DAT", std::string(1280, '\0'));
    writeFile(dir / "BOARD/MWORK/MCONF.DAT", std::string(256, '\0'));
  }

  void expectBannerAndPrompt(const std::vector<std::string>& rows) {
    for (std::size_t i = 0; i < bannerRows.size(); ++i) EXPECT_EQ(rows[i], bannerRows[i]) << "row " << i + 1;
    EXPECT_EQ(rows[10], "");
    EXPECT_EQ(rows[11], "");
    EXPECT_EQ(rows[12].substr(0, promptRow.size()), promptRow);
  }

  TempDir dir;
};

TEST_F(StartupTest, ShowsBannerAndPromptWithCursorInColumn50) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  auto rows = term.waitForCursor(13, 50);
  expectBannerAndPrompt(rows);
  EXPECT_EQ(rows[12], promptRow);
  EXPECT_TRUE(term.running());
}

TEST_F(StartupTest, EscAtThePromptEndsAtOnceWithNothingEchoed) {
  auto before = snapshot(dir.path());
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  auto rows = term.screen();
  expectBannerAndPrompt(rows);
  EXPECT_EQ(rows[12], promptRow);
  EXPECT_EQ(rows[13], "");
  // No user file was opened, so none was created.
  EXPECT_FALSE(fileExists(dir / "BOARD/MWORK/USERS.DAT"));
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(StartupTest, WrongKeysAreEchoedAndBlankedAgain) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  // A letter, a digit, Ctrl-C and Backspace: each shown, then blanked.
  term.sendText("x7");
  term.sendKeys("C-c");
  term.sendKeys("BSpace");
  auto rows = term.waitForQuiet();
  EXPECT_EQ(rows[12], promptRow);
  EXPECT_EQ(term.cursor(), std::make_pair(13, 50));
  EXPECT_TRUE(term.running());
}

TEST_F(StartupTest, EnterEchoesALineEndAndTheNextKeyShowsInColumn80) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendKeys("Enter");
  // The line end moved to row 14; the cursor left took it back to column 80
  // of row 13, where the blank went and where the cursor stays.
  term.waitForCursor(13, 80);
  term.sendText("q");
  auto rows = term.waitForQuiet();
  EXPECT_EQ(rows[12], promptRow);
  EXPECT_EQ(term.cursor(), std::make_pair(13, 80));
}

TEST_F(StartupTest, F1EchoesTwoBytesAndMovesTheCursorOnByOne) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendKeys("F1");
  // Byte 0 shows as a blank; the scan code 59 is ";", which is blanked again.
  auto rows = term.waitForCursor(13, 51);
  EXPECT_EQ(rows[12], promptRow);
  term.sendKeys("F1");
  rows = term.waitForCursor(13, 52);
  EXPECT_EQ(rows[12], promptRow);
}

TEST_F(StartupTest, MissingConfigurationEndsWithItsMessageBelowTheBanner) {
  TempDir empty;
  ProgramInTmux term(empty.path());
  EXPECT_EQ(term.waitForExit(), 0);
  auto rows = term.screen();
  for (std::size_t i = 0; i < bannerRows.size(); ++i) EXPECT_EQ(rows[i], bannerRows[i]) << "row " << i + 1;
  // The trap's line end leaves row 11 empty; the message follows on row 12.
  EXPECT_EQ(rows[10], "");
  EXPECT_EQ(rows[11], "KESTRANE.CFG not found.");
  EXPECT_EQ(rows[12], "");
}

}  // namespace
}  // namespace kestrane::e2e
