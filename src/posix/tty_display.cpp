#include "posix/tty_display.h"

#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <cstring>

#include "base/decimal.h"
#include "console/cp437.h"

namespace kestrane::posix {

using namespace host;

TerminalSize FdTerminalLink::size() {
  winsize window{};
  if (ioctl(fd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    return TerminalSize{window.ws_row, window.ws_col};
  }
  return TerminalSize{screenRows, screenColumns};
}

namespace {

TerminalSize fitting(TerminalSize terminal) {
  return TerminalSize{std::clamp(terminal.rows, 1, screenRows), std::clamp(terminal.columns, 1, screenColumns)};
}

// A row or column number, from 1 on, in decimal.
void appendNumber(std::string& out, int n) {
  char digits[10];
  char* const end = digits + sizeof digits;
  out.append(base::writeDigits(static_cast<unsigned>(n), end), end);
}

// The length of "CSI row ; column H".
std::size_t moveCost(int row, int column) {
  return 4 + (row >= 10 ? 2 : 1) + (column >= 10 ? 2 : 1);
}

}  // namespace

TtyDisplay::TtyDisplay(TerminalLink& link) : link_(link) {
  visible_ = fitting(link_.size());
  for (auto& row : shown_) row.fill(0x20);
  link_.send("\x1b[H\x1b[2J");
}

void TtyDisplay::moveTo(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  out_ += "\x1b[";
  appendNumber(out_, row);
  out_.push_back(';');
  appendNumber(out_, column);
  out_.push_back('H');
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TtyDisplay::sendCell(int row, int column, std::uint8_t byte) {
  out_ += console::cp437Glyph(byte);
  shown_[row - 1][column - 1] = looks(byte);
  // In the last column the terminal holds its cursor there until the next
  // character; where it then stands is not worth guessing.
  if (column == visible_.columns) {
    cursorRow_ = 0;
  } else {
    cursorColumn_ = column + 1;
  }
}

void TtyDisplay::sendRow(int row, const std::array<std::uint8_t, screenColumns>& cells) {
  const auto& shown = shown_[row - 1];
  auto differs = [&](int column) { return shown[column - 1] != looks(cells[column - 1]); };
  int column = 1;
  while (column <= visible_.columns) {
    if (!differs(column)) {
      ++column;
      continue;
    }
    moveTo(row, column);
    sendCell(row, column, cells[column - 1]);
    ++column;
    // Go on along the row; a short stretch of unchanged cells is sent again
    // when that costs less than moving the cursor over it.
    while (column <= visible_.columns) {
      if (differs(column)) {
        sendCell(row, column, cells[column - 1]);
        ++column;
        continue;
      }
      int next = column;
      std::size_t bytes = 0;
      const std::size_t limit = moveCost(row, column);
      while (next <= visible_.columns && !differs(next) && bytes < limit) {
        bytes += console::cp437Glyph(cells[next - 1]).size();
        ++next;
      }
      if (next > visible_.columns || !differs(next) || bytes >= limit) break;
      for (; column < next; ++column) sendCell(row, column, cells[column - 1]);
    }
  }
}

void TtyDisplay::release() {
  present(last_);
  released_ = true;
}

bool TtyDisplay::sameCellsAsLast(const ScreenImage& screen) const {
  return screen.cursorRow == last_.cursorRow && screen.cursorColumn == last_.cursorColumn &&
         std::memcmp(&screen.cells, &last_.cells, sizeof screen.cells) == 0;
}

void TtyDisplay::present(const ScreenImage& screen) {
  if (released_) {
    presentReleased(screen);
    return;
  }
  const bool resized = link_.takeResize();
  // Most presents come with a key poll while the listing goes to the file or
  // the printer, with the screen as it was last presented: then there is
  // nothing to send, and no cell needs to be looked at.
  if (!resized && bells_ == 0 && sameAsLast(screen)) return;
  draw(screen, resized);
}

void TtyDisplay::presentReleased(const ScreenImage& screen) {
  if (&screen != &last_) last_ = screen;
  if (bells_ > 0) link_.send(std::string(static_cast<std::size_t>(bells_), '\a'));
  bells_ = 0;
}

void TtyDisplay::draw(const ScreenImage& screen, bool resized) {
  out_.clear();
  if (&screen != &last_) last_ = screen;
  if (resized) {
    visible_ = fitting(link_.size());
    out_ += "\x1b[H\x1b[2J";
    cursorRow_ = cursorColumn_ = 1;
    for (auto& row : shown_) row.fill(unknown);
  }
  out_.append(static_cast<std::size_t>(bells_), '\a');
  bells_ = 0;
  for (int row = 1; row <= visible_.rows; ++row) sendRow(row, last_.cells[row - 1]);
  moveTo(std::clamp(last_.cursorRow, 1, visible_.rows), std::clamp(last_.cursorColumn, 1, visible_.columns));
  if (!out_.empty()) link_.send(out_);
}

}  // namespace kestrane::posix
