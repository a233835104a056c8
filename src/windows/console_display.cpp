/*
 * Draws the program's screen image into the visible window of a console buffer.
 * WindowsConsoleScreen turns rows and columns counted from 1 into buffer coordinates, asking for
 * the window's place at each call, since the window can move within its buffer. ConsoleDisplay
 * keeps the last image presented and a record of the cells the console shows; present() decides
 * whether anything needs drawing, and draw() sends the differences and then places the cursor.
 */
#include "windows/console_display.h"

#include <algorithm>
#include <string>

#include "windows/wide_text.h"

namespace kestrane::windows {

using namespace host;

namespace {

// A window of that size, showing every cell blank.
console::ShownCells shownIn(WindowSize size) { return console::ShownCells(size.rows, size.columns); }

}  // namespace

COORD WindowsConsoleScreen::origin() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return COORD{0, 0};
  return COORD{info.srWindow.Left, info.srWindow.Top};
}

WindowSize WindowsConsoleScreen::size() {
  // The window's edges are inclusive, hence the 1 added: Top 100 and Bottom 124 make 25 rows.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return WindowSize{screenRows, screenColumns};
  return WindowSize{info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
}

void WindowsConsoleScreen::clear() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const COORD from{info.srWindow.Left, info.srWindow.Top};
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  // Blanks the visible rows and leaves the rest of the buffer, such as its scrollback, as it was.
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(width), COORD{from.X, row}, &written);
  }
  SetConsoleCursorPosition(output_, from);
}

void WindowsConsoleScreen::write(int row, int column, std::wstring_view characters) {
  const COORD at = origin();
  DWORD written = 0;
  // Neither moves the console's cursor nor acts on control characters. With the window at Left 0
  // and Top 100, row 3, column 5 is written at X 4, Y 102.
  WriteConsoleOutputCharacterW(output_, characters.data(), static_cast<DWORD>(characters.size()),
                               COORD{static_cast<SHORT>(at.X + column - 1), static_cast<SHORT>(at.Y + row - 1)},
                               &written);
}

void WindowsConsoleScreen::moveCursor(int row, int column) {
  const COORD at = origin();
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(at.X + column - 1), static_cast<SHORT>(at.Y + row - 1)});
}

void WindowsConsoleScreen::bell() {
  DWORD written = 0;
  WriteConsoleW(output_, L"\a", 1, &written, nullptr);
}

ConsoleDisplay::ConsoleDisplay(ConsoleScreen& screen) : screen_(screen), shown_(shownIn(screen.size())) {
  // The record of shown cells starts blank, so the window must be blank too, or old text would
  // count as already overwritten.
  screen_.clear();
}

void ConsoleDisplay::release() {
  // The last present must come before the flag is set: once released_ is true, present() returns
  // without drawing.
  present(last_);
  released_ = true;
}

void ConsoleDisplay::present(const ScreenImage& screen) {
  // Most presents come with a key poll while the listing goes to the file
  // or the printer, with the screen as it was last presented.
  const bool same = screen.revision != 0 && screen.revision == last_.revision && &screen != &last_;
  // The revision was compared above, before this copy makes the two equal. The image is kept even
  // after a release.
  if (&screen != &last_) last_ = screen;
  for (; bells_ > 0; --bells_) screen_.bell();
  if (released_ || (same && !resized_)) return;
  draw();
}

void ConsoleDisplay::draw() {
  if (resized_) {
    resized_ = false;
    const WindowSize size = screen_.size();
    shown_.resize(size.rows, size.columns);
    screen_.clear();
    cursorRow_ = cursorColumn_ = 1;
  }
  // Each run is written as it looks; no unchanged cell is written again.
  auto never = [](int, int, int) { return false; };
  shown_.sendChanges(last_.cells, never, [this](int row, int first, int end) {
    const auto& cells = last_.cells[row - 1];
    std::string bytes;
    for (int column = first; column < end; ++column) {
      bytes.push_back(static_cast<char>(console::ShownCells::looks(cells[column - 1])));
    }
    screen_.write(row, first, wideFromCp437(bytes));
    cursorRow_ = 0;  // where the console's cursor is after a write is not relied on
  });
  // A cursor outside a small window is held at its edge: row 12 in a window of 10 rows becomes row
  // 10.
  const int row = std::clamp(last_.cursorRow, 1, shown_.rows());
  const int column = std::clamp(last_.cursorColumn, 1, shown_.columns());
  if (row != cursorRow_ || column != cursorColumn_) {
    screen_.moveCursor(row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
  }
}

}  // namespace kestrane::windows
