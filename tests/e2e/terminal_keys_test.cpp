// Keys that terminals send as Esc followed by more bytes, at the prompt of the
// program in a real terminal: they are keys of their own, never Esc.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"
#include "e2e/prompt_screen.h"
#include "testkit/cp437_reference.h"

namespace kestrane::e2e {
namespace {

using namespace std::chrono_literals;

class TerminalKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeDirectories(dir / "BOARD/MWORK");
    writeFile(dir / "KESTRANE.CFG", "BOARD\r\n");
  }

  // Waits until the terminal shows the prompt screen with the cursor in the
  // column given; false if it does not come within some ten seconds.
  bool waitForPromptWithCursorAt(ProgramInTmux& term, int column) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (term.screen() == promptScreen() && term.cursor() == std::make_pair(13, column)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  TempDir dir;
};

// Each two-byte key is echoed and its last byte blanked again, so the cursor
// moves on by one column and the prompt reads as before.
TEST_F(TerminalKeysTest, AltUpAndShiftTabAtThePromptAreKeysAndThePromptWaitsOn) {
  ProgramInTmux term(dir.path());
  ASSERT_TRUE(waitForPromptWithCursorAt(term, 50));
  term.sendText("\x1b\x1b[A");  // Alt-Up from iTerm2 or rxvt: Esc put before the arrow
  ASSERT_TRUE(waitForPromptWithCursorAt(term, 51)) << "Alt-Up was not one key";
  term.sendText("\x1b\t");  // Shift-Tab from the Linux console
  ASSERT_TRUE(waitForPromptWithCursorAt(term, 52)) << "Shift-Tab was not one key";
  term.sendKeys("M-Up");  // Alt-Up as tmux sends it
  ASSERT_TRUE(waitForPromptWithCursorAt(term, 53));
  term.sendKeys("BTab");  // Shift-Tab as tmux sends it
  ASSERT_TRUE(waitForPromptWithCursorAt(term, 54));
  EXPECT_TRUE(term.running());
  // Esc still ends the program.
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(term.terminalRestored());
}

// Alt-R, as the terminal sends it, is the two bytes 0 and 19 (the R key's
// scan code), echoed at the prompt as the screen shows them: 0 as a blank
// cell, 19 as its glyph; then the last of the two is blanked again. The echo
// is seen in the screen's transcript, which standard output gets when it is
// not the terminal; the keys still come from the terminal.
TEST_F(TerminalKeysTest, AltRAtThePromptEchoesItsTwoBytesAsTheScreenShowsThem) {
  const std::string transcript = dir / "transcript";
  ProgramInTmux term(dir.path(), {}, "exec >" + transcript);
  const std::string prompt = promptRow + " ";
  auto transcriptEndsWith = [&](const std::string& end) {
    return [&transcript, end](const std::vector<std::string>&, std::pair<int, int>) {
      return fileExists(transcript) && readFile(transcript).ends_with(end);
    };
  };
  term.waitFor(transcriptEndsWith(prompt), "for the prompt in the transcript");
  term.sendKeys("M-r");
  const std::string echo = std::string(" ") + testkit::cp437Reference[19].utf8 + "\b \b";
  term.waitFor(transcriptEndsWith(prompt + echo), "for the echo of Alt-R in the transcript");
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
  EXPECT_TRUE(readFile(transcript).ends_with(prompt + echo)) << "Esc is not echoed";
}

}  // namespace
}  // namespace kestrane::e2e
