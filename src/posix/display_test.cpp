#include <gtest/gtest.h>

#include <string>

#include "posix/transcript_display.h"
#include "posix/tty_display.h"

namespace kestrane::host {
namespace {

class StringLink final : public TerminalLink {
 public:
  std::string sent;
  int sends = 0;
  TerminalSize terminal{25, 80};
  bool resized = false;

  void send(std::string_view bytes) override {
    sent.append(bytes);
    ++sends;
  }
  TerminalSize size() override { return terminal; }
  bool takeResize() override {
    const bool was = resized;
    resized = false;
    return was;
  }
  std::string take() {
    std::string s = std::move(sent);
    sent.clear();
    return s;
  }
};

ScreenImage blankScreen() {
  ScreenImage s;
  for (auto& row : s.cells) row.fill(' ');
  return s;
}

void put(ScreenImage& s, int row, int column, std::string_view text) {
  for (char c : text) s.cells[row - 1][column++ - 1] = static_cast<std::uint8_t>(c);
}

TEST(TtyDisplay, ClearsTheTerminalWhenMade) {
  StringLink link;
  TtyDisplay display(link);
  EXPECT_EQ(link.take(), "\x1b[H\x1b[2J");
}

TEST(TtyDisplay, SendsOnlyTheChangedCellsAndTheCursor) {
  StringLink link;
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  s.cells[2][4] = 0xDA;  // row 3, column 5: a box corner
  s.cells[9][69] = 'x';  // row 10, column 70
  s.cursorRow = 12;
  s.cursorColumn = 1;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[3;5H\u250C\x1b[10;70Hx\x1b[12;1H");

  // Nothing changed: nothing is sent at all.
  const int sends = link.sends;
  display.present(s);
  EXPECT_EQ(link.sends, sends);

  // A blank, a NUL and a 0xFF all look alike: no change.
  s.cells[0][0] = 0x00;
  s.cells[0][1] = 0xFF;
  display.present(s);
  EXPECT_EQ(link.sends, sends);
}

TEST(TtyDisplay, CursorMoveAloneIsSent) {
  // Byte 11 and the cursor bytes 28, 30 and 31 move the cursor without a
  // change of any cell: the present must still move the terminal's cursor.
  StringLink link;
  TtyDisplay display(link);
  ScreenImage s = blankScreen();
  put(s, 3, 1, "abc");
  s.cursorRow = 3;
  s.cursorColumn = 4;
  display.present(s);
  link.take();
  s.cursorRow = 1;
  s.cursorColumn = 1;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[1;1H");
  display.present(s);
  EXPECT_EQ(link.take(), "");
}

TEST(TtyDisplay, WritesARunOfCellsAfterOneCursorMove) {
  StringLink link;
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  put(s, 1, 1, "Hello");
  s.cursorRow = 1;
  s.cursorColumn = 6;
  display.present(s);
  // The cursor is already at row 1 column 1 after the clear, and ends where
  // the text leaves it.
  EXPECT_EQ(link.take(), "Hello");

  // A short unchanged stretch is sent again rather than jumped over.
  put(s, 1, 1, "J");
  put(s, 1, 4, "p");
  s.cursorColumn = 1;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[1;1HJelp\x1b[1;1H");
}

TEST(TtyDisplay, ShowsCodePageGlyphs) {
  StringLink link;
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  put(s, 5, 1, "\x01\x82\xc4\xb3");
  s.cursorRow = 5;
  s.cursorColumn = 5;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[5;1H\u263A\u00E9\u2500\u2502");
}

TEST(TtyDisplay, CursorPastTheLastColumnStandsInColumn80) {
  StringLink link;
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  s.cells[0][79] = 'z';
  s.cursorRow = 1;
  s.cursorColumn = 80;
  s.pastLastColumn = true;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[1;80Hz\x1b[1;80H");
}

TEST(TtyDisplay, BellGoesOutWithTheNextPresent) {
  StringLink link;
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  display.bell();
  display.bell();
  EXPECT_EQ(link.take(), "");
  display.present(s);
  EXPECT_EQ(link.take(), "\a\a");
  display.present(s);
  EXPECT_EQ(link.take(), "");
}

TEST(TtyDisplay, ResizeRepaintsTheWholeScreen) {
  StringLink link;
  TtyDisplay display(link);
  ScreenImage s = blankScreen();
  put(s, 2, 1, "ab");
  s.cursorRow = 2;
  s.cursorColumn = 3;
  display.present(s);
  link.take();

  link.resized = true;
  display.refresh();
  std::string expected = "\x1b[H\x1b[2J";
  for (int row = 1; row <= 25; ++row) {
    if (row > 1) expected += "\x1b[" + std::to_string(row) + ";1H";
    expected += row == 2 ? "ab" + std::string(78, ' ') : std::string(80, ' ');
  }
  expected += "\x1b[2;3H";
  EXPECT_EQ(link.take(), expected);
}

TEST(TtyDisplay, SmallerTerminalShowsWhatFits) {
  StringLink link;
  link.terminal = {10, 40};
  TtyDisplay display(link);
  link.take();
  ScreenImage s = blankScreen();
  put(s, 3, 39, "abcd");  // columns 39..42: only 39 and 40 fit
  put(s, 12, 1, "hidden");
  s.cursorRow = 20;
  s.cursorColumn = 60;
  display.present(s);
  EXPECT_EQ(link.take(), "\x1b[3;39Hab\x1b[10;40H");

  // After growing to full size, everything is drawn.
  link.terminal = {30, 100};
  link.resized = true;
  display.present(s);
  const std::string out = link.take();
  EXPECT_EQ(out.rfind("\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("abcd"), std::string::npos);
  EXPECT_NE(out.find("\x1b[12;1Hhidden"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[20;60H");
}

TEST(TtyDisplay, FinishPresentsTheLastScreenAgain) {
  StringLink link;
  {
    TtyDisplay display(link);
    ScreenImage s = blankScreen();
    s.cursorRow = 4;
    s.cursorColumn = 1;
    display.present(s);
    link.take();
    display.bell();
  }
  EXPECT_EQ(link.take(), "\a");
}

TEST(TtyDisplay, AfterReleaseLeavesTheTerminalAlone) {
  StringLink link;
  TtyDisplay display(link);
  ScreenImage s = blankScreen();
  put(s, 1, 1, "Error");
  s.cursorRow = 2;
  display.present(s);
  link.take();
  display.bell();
  display.release();
  EXPECT_EQ(link.take(), "\a");
  put(s, 2, 1, "more");
  s.cursorRow = 3;
  display.present(s);
  display.finish();
  EXPECT_EQ(link.take(), "");
}

class StringPort final : public OutputPort {
 public:
  std::string sent;
  void send(std::string_view bytes) override { sent.append(bytes); }
};

TEST(TranscriptDisplay, WritesEventsAsPlainText) {
  StringPort port;
  TranscriptDisplay display(port);
  display.cleared();
  for (int b : {0x4F, 0x4B, 0xC4, 0x00, 0xFF}) display.shown(static_cast<std::uint8_t>(b));
  display.newRow();
  display.bell();
  display.shown('a');
  display.cursorLeft();
  display.shown('b');
  EXPECT_EQ(port.sent, "");  // held until a present
  display.present(ScreenImage{});
  EXPECT_EQ(port.sent, "\fOK\u2500  \na\bb");
  display.shown('z');
  display.finish();
  EXPECT_EQ(port.sent, "\fOK\u2500  \na\bbz");
}

TEST(TranscriptDisplay, WritesOutAtTheEnd) {
  StringPort port;
  {
    TranscriptDisplay display(port);
    display.shown('x');
    display.newRow();
  }
  EXPECT_EQ(port.sent, "x\n");
}

}  // namespace
}  // namespace kestrane::host
