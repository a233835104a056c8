#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "posix/tty_display.h"

namespace kestrane::posix {

using namespace host;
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

// A screen a present shows: the texts put on the screen of the frame before
// (the first on a blank one), the cursor and the bells rung before it.
struct Frame {
  struct Text {
    int row, column;
    std::string bytes;
  };
  std::vector<Text> texts;
  int cursorRow = 1;
  int cursorColumn = 1;
  bool pastLastColumn = false;
  int bells = 0;
  // What the present sends; not checked where none. Where it is empty the
  // present sends nothing at all.
  std::optional<std::string> sent;
};

struct PresentCase {
  const char* name;
  std::vector<Frame> frames;
};

// Each case: a display made on a 25 by 80 terminal clears it, then presents
// its frames in turn. The bells go out only with the present.
const PresentCase presentCases[] = {
    {"ClearsTheTerminalWhenMade", {}},
    // Row 3 column 5 a box corner, row 10 column 70 a letter; then the same
    // screen: nothing is sent; then a NUL and a 0xFF, which look like blanks.
    {"SendsOnlyTheChangedCellsAndTheCursor",
     {{{{3, 5, "\xDA"}, {10, 70, "x"}}, 12, 1, false, 0, "\x1b[3;5H\u250C\x1b[10;70Hx\x1b[12;1H"},
      {{}, 12, 1, false, 0, ""},
      {{{1, 1, std::string("\0\xFF", 2)}}, 12, 1, false, 0, ""}}},
    // Byte 11 and the cursor bytes 28, 30 and 31 move the cursor without a
    // change of any cell: the present must still move the terminal's cursor.
    {"CursorMoveAloneIsSent",
     {{{{3, 1, "abc"}}, 3, 4, false, 0, std::nullopt}, {{}, 1, 1, false, 0, "\x1b[1;1H"}, {{}, 1, 1, false, 0, ""}}},
    // The cursor is already at row 1 column 1 after the clear, and ends where
    // the text leaves it; then a short unchanged stretch is sent again rather
    // than jumped over.
    {"WritesARunOfCellsAfterOneCursorMove",
     {{{{1, 1, "Hello"}}, 1, 6, false, 0, "Hello"},
      {{{1, 1, "J"}, {1, 4, "p"}}, 1, 1, false, 0, "\x1b[1;1HJelp\x1b[1;1H"}}},
    {"ShowsCodePageGlyphs", {{{{5, 1, "\x01\x82\xc4\xb3"}}, 5, 5, false, 0, "\x1b[5;1H\u263A\u00E9\u2500\u2502"}}},
    {"CursorPastTheLastColumnStandsInColumn80", {{{{1, 80, "z"}}, 1, 80, true, 0, "\x1b[1;80Hz\x1b[1;80H"}}},
    {"BellGoesOutWithTheNextPresent", {{{}, 1, 1, false, 2, "\a\a"}, {{}, 1, 1, false, 0, ""}}},
};

class TtyDisplayPresents : public ::testing::TestWithParam<PresentCase> {};

TEST_P(TtyDisplayPresents, SendsWhatEachFrameChanges) {
  StringLink link;
  TtyDisplay display(link);
  EXPECT_EQ(link.take(), "\x1b[H\x1b[2J");
  ScreenImage s = blankScreen();
  const std::vector<Frame>& frames = GetParam().frames;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    const Frame& frame = frames[f];
    for (const Frame::Text& text : frame.texts) put(s, text.row, text.column, text.bytes);
    s.cursorRow = frame.cursorRow;
    s.cursorColumn = frame.cursorColumn;
    s.pastLastColumn = frame.pastLastColumn;
    for (int b = 0; b < frame.bells; ++b) display.bell();
    EXPECT_EQ(link.take(), "");
    const int sends = link.sends;
    display.present(s);
    const std::string sent = link.take();
    if (!frame.sent) continue;
    EXPECT_EQ(sent, *frame.sent);
    if (frame.sent->empty()) {
      EXPECT_EQ(link.sends, sends);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TtyDisplay, TtyDisplayPresents, ::testing::ValuesIn(presentCases),
                         [](const ::testing::TestParamInfo<PresentCase>& info) { return info.param.name; });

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

}  // namespace
}  // namespace kestrane::posix
