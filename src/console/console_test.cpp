#include "console/console.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/failure.h"
#include "testkit/fakes.h"

namespace kestrane::console {
namespace {

using testkit::FakeDisplay;
using testkit::FakeKeyboard;
using testkit::screenRow;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A row's text: `text` from column 1, blanks behind it.
std::string rowOf(const std::string& text) { return text + blanks(80 - text.size()); }

// Members are built in the order they are declared, so the display has to stay above the screen
// that is constructed with it.
class ScreenTest : public ::testing::Test {
 protected:
  FakeDisplay display;
  ScreenModel screen{display};

  // The length comes from the string, so NUL bytes reach the screen like others.
  void put(const std::string& bytes) {
    screen.put({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  // Puts the cursor on a cell with the moves that report nothing to the display.
  void moveTo(int row, int column) {
    // Home, then row - 1 moves down and column - 1 moves right: row 5, column 10 takes four and
    // nine. The row must be at most 24, where down stops, and the column at most 80, where right
    // wraps.
    const std::size_t before = display.events.size();
    put("\x0b" + std::string(static_cast<std::size_t>(row - 1), '\x1f') +
        std::string(static_cast<std::size_t>(column - 1), '\x1c'));
    // Holds the promise that a later look at the events sees only the test's own bytes. A failed
    // ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(display.events.size(), before);
  }
  // The column reads 80 both for a cursor on the last cell and for one waiting behind it; only the
  // past flag tells them apart.
  void expectCursor(int row, int column, bool past = false) {
    EXPECT_EQ(screen.image().cursorRow, row);
    EXPECT_EQ(screen.image().cursorColumn, column);
    EXPECT_EQ(screen.image().pastLastColumn, past);
  }
  std::string row(int r) const { return screenRow(screen.image(), r); }
};

// A display may take an image in the revision it presented last as that
// screen: every change of the screen, a move of the cursor alone as well,
// gives a new one.
TEST_F(ScreenTest, EveryChangeGivesTheImageANewRevision) {
  // Each byte starts where the one before left the cursor. The move up comes on row 1, where the
  // cursor cannot rise, and still has to give a new revision.
  const std::string changes[] = {"A", "\x1c", "\x1d", "\x1e", "\x1f", "\x0b", "\r", "\t", "\x0c"};
  for (const std::string& change : changes) {
    const std::uint64_t before = screen.image().revision;
    put(change);
    EXPECT_NE(screen.image().revision, before) << static_cast<int>(change[0]);
  }
  const std::uint64_t before = screen.image().revision;
  // The last byte above has already cleared the screen, so this shows that clearing a blank one
  // counts as a change too.
  screen.clear();
  EXPECT_NE(screen.image().revision, before);
}

TEST_F(ScreenTest, StartsBlankWithTheCursorHome) {
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), blanks(80)) << "row " << r;
  expectCursor(1, 1);
}

struct ByteCase {
  const char* name;
  int row, column;      // cursor before
  std::string bytes;
  int endRow, endColumn;
  bool past;
  std::string events;   // as the transcript writes them
};

// GoogleTest finds this by the argument's namespace and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to the existing fixture, so each case starts with a new display, a blank
// screen and an empty transcript.
class ScreenByteTable : public ScreenTest, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(ScreenByteTable, MovesTheCursorAndReports) {
  const ByteCase& c = GetParam();
  moveTo(c.row, c.column);
  put(c.bytes);
  expectCursor(c.endRow, c.endColumn, c.past);
  EXPECT_EQ(display.events, c.events);
}

// Tab stops are columns 1, 9, 17 and so on, and a tab is reported as the blanks it writes: from
// column 76 it fills 76 to 80 and leaves the cursor waiting past the end. A character in column 80
// does not wrap yet; the next character or tab does, while a line end uses up the waiting wrap and
// a move left only cancels it. The names become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ScreenByteTable,
    ::testing::Values(
        ByteCase{"bell", 5, 10, "\x07", 5, 10, false, "\a"},
        ByteCase{"tabFromColumn1", 5, 1, "\t", 5, 9, false, blanks(8)},
        ByteCase{"tabFromColumn8", 5, 8, "\t", 5, 9, false, blanks(1)},
        ByteCase{"tabFromColumn9", 5, 9, "\t", 5, 17, false, blanks(8)},
        ByteCase{"tabFromColumn76", 5, 76, "\t", 5, 80, true, blanks(5)},
        ByteCase{"tabFromColumn80", 5, 80, "\t", 5, 80, true, blanks(1)},
        ByteCase{"carriageReturn", 5, 10, "\r", 6, 1, false, "\n"},
        ByteCase{"lineFeed", 5, 10, "\n", 6, 1, false, "\n"},
        ByteCase{"home", 5, 10, "\x0b", 1, 1, false, ""},
        ByteCase{"clear", 5, 10, "\x0c", 1, 1, false, "\f"},
        ByteCase{"right", 5, 10, "\x1c", 5, 11, false, ""},
        ByteCase{"rightFromColumn80", 5, 80, "\x1c", 6, 1, false, ""},
        ByteCase{"rightOnRow24Column80Stays", 24, 80, "\x1c", 24, 80, false, ""},
        ByteCase{"left", 5, 10, "\x1d", 5, 9, false, "\b"},
        ByteCase{"leftFromColumn1GoesUp", 13, 1, "\x1d", 12, 80, false, "\b"},
        ByteCase{"leftOnRow1Column1Stays", 1, 1, "\x1d", 1, 1, false, "\b"},
        ByteCase{"up", 5, 10, "\x1e", 4, 10, false, ""},
        ByteCase{"upOnRow1Stays", 1, 10, "\x1e", 1, 10, false, ""},
        ByteCase{"down", 5, 10, "\x1f", 6, 10, false, ""},
        ByteCase{"downOnRow24Stays", 24, 10, "\x1f", 24, 10, false, ""},
        ByteCase{"backspaceIsACharacter", 5, 10, "\x08", 5, 11, false, "\x08"},
        ByteCase{"otherBytesAreCharacters", 5, 10, std::string("\0\x1b\x0e A\xff", 6), 5, 16, false,
                 std::string("\0\x1b\x0e A\xff", 6)},
        ByteCase{"characterInColumn80", 5, 80, "A", 5, 80, true, "A"},
        ByteCase{"characterPastColumn80Wraps", 5, 80, "AB", 6, 2, false, "A\nB"},
        ByteCase{"lineEndPastColumn80GivesOneRow", 5, 80, "A\r", 6, 1, false, "A\n"},
        ByteCase{"leftPastColumn80BackOntoColumn80", 5, 80, "A\x1d", 5, 80, false, "A\b"},
        ByteCase{"tabPastColumn80", 5, 80, "A\t", 6, 9, false, "A\n" + blanks(8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, CharactersLandInTheirCells) {
  moveTo(3, 78);
  put("abcd");  // c in column 80, d wraps to row 4
  EXPECT_EQ(row(3), blanks(77) + "abc");
  EXPECT_EQ(row(4), rowOf("d"));
  // X leaves the cursor waiting past column 80. The move left brings it back onto that cell, so Y
  // replaces X and row 7 stays blank.
  moveTo(6, 80);
  put("X\x1dY");  // the cursor left puts Y over X
  EXPECT_EQ(row(6), blanks(79) + "Y");
  EXPECT_EQ(row(7), blanks(80));
  // The tab blanks columns 3 to 8 and the bar lands on the stop at column 9.
  moveTo(9, 3);
  put("\t|");
  EXPECT_EQ(row(9), rowOf("        |"));
}

// The wrap is still pending after the 80th character, so the line end moves down one row, not two.
TEST_F(ScreenTest, EightyCharactersAndALineEndGiveOneNewRow) {
  put(std::string(80, 'x') + "\ry");
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_EQ(row(2), rowOf("y"));
  expectCursor(2, 2);
}

TEST_F(ScreenTest, LineEndOnRow24ScrollsTheTextWindowOnly) {
  for (int r = 1; r <= 24; ++r) {
    moveTo(r, 1);
    put("row" + std::to_string(r));
  }
  // Drops the row labels from the transcript, so that the line end's own report stands alone.
  display.events.clear();
  put("\r");
  expectCursor(24, 1);
  EXPECT_EQ(display.events, "\n");
  // Each row takes the text of the one below it; the scroll itself appears in the transcript as
  // nothing more than the line end.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(row(r), rowOf("row" + std::to_string(r + 1))) << "row " << r;
  EXPECT_EQ(row(24), blanks(80));
  EXPECT_EQ(row(25), blanks(80));
}

TEST_F(ScreenTest, WrapPastColumn80OnRow24Scrolls) {
  moveTo(24, 79);
  put("ab");
  // Filling the last cell of row 24 must not scroll; that waits for the next character.
  expectCursor(24, 80, true);
  put("c");
  EXPECT_EQ(row(23), blanks(78) + "ab");
  EXPECT_EQ(row(24), rowOf("c"));
  expectCursor(24, 2);
}

TEST_F(ScreenTest, RowTwentyFiveIsNeverWritten) {
  std::string text;
  // Each pass uses three rows, one for the label and two for the 85 marks, so 60 passes scroll the
  // 24-row window many times over.
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r" + std::string(85, '#') + "\n";
  put(text + "\x1f\x1f\x1c\t" + std::string(200, '*'));
  EXPECT_EQ(row(25), blanks(80));
  EXPECT_LE(screen.image().cursorRow, 24);
}

TEST_F(ScreenTest, ClearEmptiesTheScreen) {
  put("some text\r\nmore");
  screen.clear();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), blanks(80));
  expectCursor(1, 1);
  // The clear byte inside a text also sends the cursor home, so y stands in column 1.
  put("x\x0cy");
  EXPECT_EQ(row(1), rowOf("y"));
}

TEST_F(ScreenTest, ReportsEventsAsTheTranscriptShowsThem) {
  screen.clear();
  // The literal is split after \x1d because the C would otherwise be read as a further hex digit.
  // C replaces B after the move left; x lands in column 9 of row 2, and the moves after it end in
  // column 2 of that row, where y goes.
  put("AB\x1d" "C\r\a\t" "x\x0b\x1c\x1e\x1f" "y");
  screen.bell();
  // Home, right, up and down leave no mark, so x and y stand side by side here though they are
  // seven columns apart on the screen.
  EXPECT_EQ(display.events, "\fAB\bC\n\a" + blanks(8) + "xy\a");
  EXPECT_EQ(row(1), rowOf("AC"));
  EXPECT_EQ(row(2), rowOf(" y      x"));  // home, right, up (stays on row 1), down, y
}

// The console takes both fakes by reference, so they are declared first and outlive it.
class ConsoleTest : public ::testing::Test {
 protected:
  FakeDisplay display;
  FakeKeyboard keyboard;
  Console console{display, keyboard};
};

TEST_F(ConsoleTest, SetUpAndClearGiveABlankScreen) {
  console.writeText("junk");
  console.setUp();
  EXPECT_EQ(display.events, "junk\f");
  EXPECT_EQ(screenRow(console.screen().image(), 1), blanks(80));
  console.writeText("x");
  console.clearScreen();
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(display.events, "junk\fx\f");
}

TEST_F(ConsoleTest, LineEndAndColumn) {
  EXPECT_EQ(console.lineWidth(), 80);
  console.writeText("abc");
  EXPECT_EQ(console.column(), 4);
  console.writeLineEnd();
  EXPECT_EQ(console.column(), 1);
  EXPECT_EQ(console.screen().image().cursorRow, 2);
  console.writeText(std::string(80, '-'));
  // The image still says column 80; Console::column adds one while the wrap is pending.
  EXPECT_EQ(console.column(), 81);  // just past the last column
  console.ringBell();
  EXPECT_EQ(display.events, "abc\n" + std::string(80, '-') + "\a");
}

TEST_F(ConsoleTest, KeyPollsPresentTheScreenFirst) {
  // The empty string stands for a poll that finds no key. The last entry needs its length given,
  // or the leading 0 would end it.
  keyboard.keys = {"s", "", std::string("\0;", 2)};
  console.writeText("Prompt");
  EXPECT_EQ(console.pollKey(), "s");
  EXPECT_EQ(display.presents, 1);
  EXPECT_EQ(screenRow(display.lastPresented, 1), rowOf("Prompt"));
  EXPECT_EQ(console.pollKey(), "");
  EXPECT_EQ(console.waitKey(), std::string("\0;", 2));
  // One present for each of the three key calls, the poll without a key included.
  EXPECT_EQ(display.presents, 3);
  // Nothing has changed since the last present, yet a direct call presents again; only
  // prepareForWait compares the change count.
  console.present();
  EXPECT_EQ(display.presents, 4);
}

TEST_F(ConsoleTest, EndOfInputEndsTheProgram) {
  keyboard.endWhenEmpty = true;
  EXPECT_THROW(console.pollKey(), base::ProgramEnd);
  EXPECT_THROW(console.waitKey(), base::ProgramEnd);
  EXPECT_EQ(display.presents, 2);
}

}  // namespace
}  // namespace kestrane::console
