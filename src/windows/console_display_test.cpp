/*
 * Checks the display against a console window held in memory, with no real console needed.
 * FakeScreen keeps the resulting cells and a log of the writes, so a test can tell what is visible
 * from what was sent to get there. Tests build an image with imageWith(), present it and compare;
 * clearing the log between presents isolates the writes of the next one.
 */
#include "windows/console_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrane::windows {

using namespace host;
namespace {

// A console window that keeps its cells and says what was written.
class FakeScreen : public ConsoleScreen {
 public:
  explicit FakeScreen(WindowSize window = {25, 80}) : window_(window) { clear(); }
  WindowSize size() override { return window_; }
  void clear() override {
    cells.assign(static_cast<std::size_t>(window_.rows), std::wstring(static_cast<std::size_t>(window_.columns), L' '));
    ++clears;
  }
  void write(int row, int column, std::wstring_view characters) override {
    // Logged as "row,column:text", ahead of the bounds checks, so a write that fails them is still
    // in the log. A failed ASSERT returns from this function and leaves the cells untouched.
    writes.push_back(std::to_wstring(row) + L"," + std::to_wstring(column) + L":" + std::wstring(characters));
    ASSERT_LE(column - 1 + static_cast<int>(characters.size()), window_.columns);
    ASSERT_LE(row, window_.rows);
    cells[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1), characters.size(),
                                                     characters);
  }
  void moveCursor(int row, int column) override { cursor = {row, column}; }
  void bell() override { ++bells; }

  // Changes what size() reports; the cells keep their old shape until the next clear().
  void resize(WindowSize window) { window_ = window; }

  std::vector<std::wstring> cells;
  std::vector<std::wstring> writes;
  std::pair<int, int> cursor{1, 1};
  int clears = 0;
  int bells = 0;

 private:
  WindowSize window_;
};

// A blank image with the bytes at that place and the cursor just after them: 9 bytes from column 5
// leave it in column 14.
ScreenImage imageWith(int row, int column, const std::string& bytes) {
  ScreenImage image;
  for (auto& cells : image.cells) cells.fill(' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    image.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1) + i] =
        static_cast<std::uint8_t>(bytes[i]);
  }
  image.cursorRow = row;
  image.cursorColumn = column + static_cast<int>(bytes.size());
  return image;
}

// Every byte shows as its code page 437 character, the control range and
// the box characters included; byte 0 and 255 look like a blank.
TEST(ConsoleDisplay, ShowsTheGlyphOfEveryByte) {
  FakeScreen screen;
  ConsoleDisplay display(screen);
  // The length 9 is given because the bytes contain a zero, at which the string would otherwise
  // end after 6.
  display.present(imageWith(3, 5, std::string("\x01\x02\x1b\xda\xc4\xbf\x00\xff\x41", 9)));
  EXPECT_EQ(screen.cells[2].substr(4, 9), L"\u263A\u263B\u2190\u250C\u2500\u2510  A");
  EXPECT_EQ(screen.cursor, std::make_pair(3, 14));
}

TEST(ConsoleDisplay, WritesOnlyWhatChanged) {
  FakeScreen screen;
  ConsoleDisplay display(screen);
  ScreenImage image = imageWith(13, 1, " Output to");
  display.present(image);
  screen.writes.clear();
  // The revision is not touched here, so the test relies on it being 0, which present() does not
  // take as unchanged.
  image.cells[12][5] = 'X';
  image.cells[20][79] = 'Y';
  display.present(image);
  // Array indexes count from 0 and the log from 1: cells[12][5] is logged as 13,6.
  EXPECT_EQ(screen.writes, (std::vector<std::wstring>{L"13,6:X", L"21,80:Y"}));
  screen.writes.clear();
  display.present(image);
  EXPECT_TRUE(screen.writes.empty());
}

// A smaller window shows the part that fits; after a resize the whole
// screen is drawn again.
TEST(ConsoleDisplay, ASmallerWindowShowsThePartThatFitsAndAResizeDrawsAgain) {
  FakeScreen screen({10, 40});
  ConsoleDisplay display(screen);
  ScreenImage image = imageWith(12, 1, "row twelve");
  image.cells[0].fill('=');
  display.present(image);
  EXPECT_EQ(screen.cells[0], std::wstring(40, L'='));
  // The image's cursor, row 12 and column 11, is held at the window's last row.
  EXPECT_EQ(screen.cursor, std::make_pair(10, 11));

  // The window must have its new size before the refresh, since drawing asks for it. Row 12 then
  // appears from the image the display kept in full.
  screen.resize({25, 80});
  display.resized();
  display.refresh();
  EXPECT_EQ(screen.cells[0], std::wstring(80, L'='));
  EXPECT_EQ(screen.cells[11].substr(0, 10), L"row twelve");
  EXPECT_EQ(screen.cursor, std::make_pair(12, 11));
}

TEST(ConsoleDisplay, BellsRingAtThePresentAlsoWhenReleased) {
  FakeScreen screen;
  ConsoleDisplay display(screen);
  display.bell();
  display.bell();
  display.present(imageWith(1, 1, "x"));
  EXPECT_EQ(screen.bells, 2);
  display.release();
  screen.writes.clear();
  display.bell();
  display.present(imageWith(1, 1, "changed"));
  // The bell rings although the changed text is not drawn.
  EXPECT_EQ(screen.bells, 3);
  EXPECT_TRUE(screen.writes.empty());
}

}  // namespace
}  // namespace kestrane::windows
