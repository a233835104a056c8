// The Windows program in Wine's console, driven from a tmux pane of 80x25:
// the banner and the prompt, the keys at the prompt, the sheets a page at a
// time and Esc.

#include <gtest/gtest.h>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"
#include "e2e/prompt_screen.h"

namespace kestrane::e2e {
namespace {

class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { writeBoard(dir.path(), Board{{alice(), plainUser("BOB"), plainUser("CAROL")}}); }
  TempDir dir;
};

TEST_F(WindowsConsoleTest, TheBannerAndThePromptWithTheCursorInColumn50) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  EXPECT_EQ(term.waitForCursor(13, 50), promptScreen());
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
}

// A character key is echoed and blanked again; a key of two bytes leaves
// the cursor one column further on. Ctrl-C is a key.
TEST_F(WindowsConsoleTest, TheKeysAtThePrompt) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.waitForCursor(13, 50);
  const std::pair<const char*, int> keys[] = {{"a", 50}, {"F1", 51}, {"Up", 52}, {"M-q", 53}, {"C-c", 53}};
  for (const auto& [key, column] : keys) {
    term.sendKeys(key);
    const auto rows = term.waitForCursor(13, column);
    EXPECT_EQ(rows[12], promptRow) << key;
    EXPECT_TRUE(term.running()) << key;
  }
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

// With the screen going to a file, the echo shows each key's bytes: the
// letter, 0 and the scan code (F1 59, Up 72, Alt-Q 16), Ctrl-C's byte 3.
TEST_F(WindowsConsoleTest, TheKeysBytesFromWinesConsole) {
  const std::string transcript = dir / "screen.txt";
  ProgramInTmux term(dir.path(), {}, "exec >" + transcript);
  const std::string prompt = std::string(" Output to [S]creen, [P]rinter, [F]ile or [Esc]? ");
  auto shows = [&](const std::string& text) {
    term.waitFor([&](const auto&, auto) { return fileExists(transcript) && readFile(transcript).ends_with(text); },
                 "the transcript ending in the echo");
  };
  shows(prompt);
  const std::string blank = "\b \b";
  const std::pair<const char*, std::string> keys[] = {
      {"a", "a"}, {"F1", " ;"}, {"Up", " H"}, {"M-q", " \u25BA"}, {"C-c", "\u2665"}, {"M-1", " x"},
  };
  std::string echoed = prompt;
  for (const auto& [key, bytes] : keys) {
    term.sendKeys(key);
    echoed += bytes + blank;
    shows(echoed);
  }
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

// Bytes of the control range that the screen shows as characters reach
// Wine's console as their code page 437 glyphs: the faces of 1 and 2, the
// arrow of 27, the paragraph sign of 21.
TEST_F(WindowsConsoleTest, ControlBytesInATextShowAsTheirGlyphs) {
  UserFields user = plainUser("A\x01\x02\x1b\x15Z");
  writeBoard(dir.path(), Board{{user}});
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  const auto rows = term.waitForSheet("Name:");
  EXPECT_NE(rows[2].find("Name: A\u263A\u263B\u2190\u00A7Z "), std::string::npos) << rows[2];
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

TEST_F(WindowsConsoleTest, OneSheetAPageAndEscKeepsTheSheetShown) {
  ProgramInTmux term(dir.path());
  term.waitForText("[Esc]?");
  term.sendText("s");
  auto rows = term.waitForSheet("ALICE");
  EXPECT_EQ(rows[0], sheetHeading());
  const std::vector<std::string> box = aliceBoxLines();
  for (std::size_t i = 0; i < box.size(); ++i) EXPECT_EQ(rows[i + 1], box[i]) << "row " << i + 2;
  EXPECT_EQ(rows[23], "");
  term.sendKeys("F1");  // any key pages on, a two-byte one too
  rows = term.waitForSheet("BOB");
  EXPECT_NE(rows[2].find("Record     2 of     3"), std::string::npos);
  EXPECT_EQ(screenText(rows).find("ALICE"), std::string::npos);
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_NE(term.screen()[2].find("Name: BOB"), std::string::npos) << "the sheet stays after Esc";
  EXPECT_TRUE(term.terminalRestored());
}

// Wine's console on a terminal tells of no resize of its own; another program
// that sets the console's buffer size gives the program the event. The
// screen is drawn anew then: what another program wrote over it is gone.
TEST_F(WindowsConsoleTest, AResizeDrawsTheScreenAnew) {
  const std::string prefix = "KESTRANE_TEST_WINEPREFIX=" KESTRANE_CONSOLE_WINE_PREFIX;
  ProgramInTmux term(dir.path(), {prefix});
  term.waitForText("[Esc]?");
  term.waitForCursor(13, 50);
  auto touch = [](const std::vector<std::string>& arguments) {
    RunOptions options;
    options.program = "/bin/sh";
    options.workingDirectory = "/";
    options.arguments = {KESTRANE_WINE_RUN, KESTRANE_CONSOLE_WINE_PREFIX, KESTRANE_TOUCH_CONSOLE};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return runRedirected(options).exitStatus;
  };
  ASSERT_EQ(touch({"scribble", "JUNK"}), 0);
  term.waitFor([](const auto& rows, auto) { return rows[0].starts_with("JUNK "); }, "the scribble on row 1");
  ASSERT_EQ(touch({"resize", "80", "25"}), 0);
  term.waitFor([](const auto& rows, auto) { return showsRows(rows, promptScreen()); }, "the screen drawn anew");
  EXPECT_TRUE(term.running());
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

}  // namespace
}  // namespace kestrane::e2e
