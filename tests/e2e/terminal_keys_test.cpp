// Keys that terminals send as Esc followed by more bytes, at the prompt of the
// program in a real terminal: they are keys of their own, never Esc.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/harness.h"
#include "e2e/prompt_screen.h"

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

}  // namespace
}  // namespace kestrane::e2e
