#include "windows/console_display.h"

#include <algorithm>
#include <string>

#include "windows/wide_text.h"

namespace kestrane::windows {

using namespace host;

namespace {

WindowSize fitting(WindowSize window) {
  return WindowSize{std::clamp(window.rows, 1, screenRows), std::clamp(window.columns, 1, screenColumns)};
}

}  // namespace

COORD WindowsConsoleScreen::origin() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return COORD{0, 0};
  return COORD{info.srWindow.Left, info.srWindow.Top};
}

WindowSize WindowsConsoleScreen::size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return WindowSize{screenRows, screenColumns};
  return WindowSize{info.srWindow.Bottom - info.srWindow.Top + 1, info.srWindow.Right - info.srWindow.Left + 1};
}

void WindowsConsoleScreen::clear() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const COORD from{info.srWindow.Left, info.srWindow.Top};
  const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(width), COORD{from.X, row}, &written);
  }
  SetConsoleCursorPosition(output_, from);
}

void WindowsConsoleScreen::write(int row, int column, std::wstring_view characters) {
  const COORD at = origin();
  DWORD written = 0;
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

ConsoleDisplay::ConsoleDisplay(ConsoleScreen& screen) : screen_(screen) {
  visible_ = fitting(screen_.size());
  for (auto& row : shown_) row.fill(0x20);
  screen_.clear();
}

void ConsoleDisplay::release() {
  present(last_);
  released_ = true;
}

void ConsoleDisplay::present(const ScreenImage& screen) {
  // Most presents come with a key poll while the listing goes to the file
  // or the printer, with the screen as it was last presented.
  const bool same = screen.revision != 0 && screen.revision == last_.revision && &screen != &last_;
  if (&screen != &last_) last_ = screen;
  for (; bells_ > 0; --bells_) screen_.bell();
  if (released_ || (same && !resized_)) return;
  draw();
}

void ConsoleDisplay::draw() {
  if (resized_) {
    resized_ = false;
    visible_ = fitting(screen_.size());
    screen_.clear();
    cursorRow_ = cursorColumn_ = 1;
    for (auto& row : shown_) row.fill(unknown);
  }
  std::wstring run;
  for (int row = 1; row <= visible_.rows; ++row) {
    const auto& cells = last_.cells[row - 1];
    auto& shown = shown_[row - 1];
    int column = 1;
    while (column <= visible_.columns) {
      if (shown[column - 1] == looks(cells[column - 1])) {
        ++column;
        continue;
      }
      const int start = column;
      std::string bytes;
      while (column <= visible_.columns && shown[column - 1] != looks(cells[column - 1])) {
        const std::uint8_t byte = cells[column - 1];
        bytes.push_back(static_cast<char>(looks(byte)));
        shown[column - 1] = looks(byte);
        ++column;
      }
      screen_.write(row, start, wideFromCp437(bytes));
      cursorRow_ = 0;  // where the console's cursor is after a write is not relied on
    }
  }
  const int row = std::clamp(last_.cursorRow, 1, visible_.rows);
  const int column = std::clamp(last_.cursorColumn, 1, visible_.columns);
  if (row != cursorRow_ || column != cursorColumn_) {
    screen_.moveCursor(row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
  }
}

}  // namespace kestrane::windows
