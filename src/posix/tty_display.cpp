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

// A window of that size, showing every cell blank.
console::ShownCells shownIn(TerminalSize size) { return console::ShownCells(size.rows, size.columns); }

// A row or column number, from 1 on, in decimal.
void appendNumber(std::string& out, int n) {
  char digits[10];
  char* const end = digits + sizeof digits;
  out.append(base::writeDigits(static_cast<unsigned>(n), end), end);
}

// The length of "CSI row ; column H".
std::size_t moveCost(int row, int column) { return 4 + (row >= 10 ? 2 : 1) + (column >= 10 ? 2 : 1); }

}  // namespace

TtyDisplay::TtyDisplay(TerminalLink& link) : link_(link), shown_(shownIn(link.size())) { link_.send("\x1b[H\x1b[2J"); }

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

void TtyDisplay::sendRun(int row, int first, int end) {
  moveTo(row, first);
  const auto& cells = last_.cells[row - 1];
  for (int column = first; column < end; ++column) out_ += console::cp437Glyph(cells[column - 1]);
  // In the last column the terminal holds its cursor there until the next
  // character; where it then stands is not worth guessing.
  if (end > shown_.columns()) {
    cursorRow_ = 0;
  } else {
    cursorColumn_ = end;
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
    const TerminalSize size = link_.size();
    shown_.resize(size.rows, size.columns);
    out_ += "\x1b[H\x1b[2J";
    cursorRow_ = cursorColumn_ = 1;
  }
  out_.append(static_cast<std::size_t>(bells_), '\a');
  bells_ = 0;
  // A short stretch of unchanged cells is sent again when that costs less
  // than moving the cursor over it.
  auto cheaperThanAMove = [this](int row, int first, int end) {
    const auto& cells = last_.cells[row - 1];
    const std::size_t limit = moveCost(row, first);
    std::size_t bytes = 0;
    for (int column = first; column < end && bytes < limit; ++column) {
      bytes += console::cp437Glyph(cells[column - 1]).size();
    }
    return bytes < limit;
  };
  shown_.sendChanges(last_.cells, cheaperThanAMove, [this](int row, int first, int end) { sendRun(row, first, end); });
  moveTo(std::clamp(last_.cursorRow, 1, shown_.rows()), std::clamp(last_.cursorColumn, 1, shown_.columns()));
  if (!out_.empty()) link_.send(out_);
}

}  // namespace kestrane::posix
