#include "console/screen_model.h"

#include <algorithm>
#include <cstring>

namespace kestrane::console {

namespace {

constexpr std::uint8_t blank = 0x20;
// Line ends and scrolling act on rows 1 to lastRow; the row below belongs to
// the function-key label line and is never written.
constexpr int lastRow = host::screenRows - 1;
constexpr int lastColumn = host::screenColumns;

}  // namespace

ScreenModel::ScreenModel(host::Display& display) : display_(display) {
  for (auto& row : image_.cells) row.fill(blank);
}

void ScreenModel::clear() {
  image_.revision = ++changes_;
  for (auto& row : image_.cells) row.fill(blank);
  image_.cursorRow = 1;
  image_.cursorColumn = 1;
  image_.pastLastColumn = false;
  display_.cleared();
}

void ScreenModel::bell() {
  image_.revision = ++changes_;
  display_.bell();
}

void ScreenModel::put(std::span<const std::uint8_t> bytes) {
  image_.revision = ++changes_;
  for (std::uint8_t byte : bytes) put(byte);
}

void ScreenModel::put(std::uint8_t byte) {
  image_.revision = ++changes_;
  auto& s = image_;
  // Goes to column 1 of the next row; on the last row of the text window the
  // window scrolls up by one instead and its last row becomes empty.
  auto nextRow = [&] {
    s.cursorColumn = 1;
    s.pastLastColumn = false;
    if (s.cursorRow < lastRow) {
      ++s.cursorRow;
    } else {
      std::memmove(&s.cells[0], &s.cells[1], sizeof(s.cells[0]) * (lastRow - 1));
      s.cells[lastRow - 1].fill(blank);
    }
    display_.newRow();
  };
  auto show = [&](std::uint8_t glyph) {
    if (s.pastLastColumn) nextRow();
    s.cells[static_cast<std::size_t>(s.cursorRow - 1)][static_cast<std::size_t>(s.cursorColumn - 1)] = glyph;
    display_.shown(glyph);
    if (s.cursorColumn < lastColumn) {
      ++s.cursorColumn;
    } else {
      s.pastLastColumn = true;
    }
  };

  switch (byte) {
    case 7:
      display_.bell();
      break;
    case 9:
      // Blanks up to the next tab stop (columns 1, 9, 17, ...); just past
      // column 80 counts as column 81, a tab stop.
      do {
        show(blank);
      } while (!s.pastLastColumn && s.cursorColumn % 8 != 1);
      break;
    case 10:
    case 13:
      nextRow();
      break;
    case 11:
      s.cursorRow = 1;
      s.cursorColumn = 1;
      s.pastLastColumn = false;
      break;
    case 12:
      clear();
      break;
    case 28:
      if (s.pastLastColumn || s.cursorColumn == lastColumn) {
        if (s.cursorRow < lastRow) {
          ++s.cursorRow;
          s.cursorColumn = 1;
          s.pastLastColumn = false;
        }
      } else {
        ++s.cursorColumn;
      }
      break;
    case 29:
      if (s.pastLastColumn) {
        s.pastLastColumn = false;
      } else if (s.cursorColumn > 1) {
        --s.cursorColumn;
      } else if (s.cursorRow > 1) {
        --s.cursorRow;
        s.cursorColumn = lastColumn;
      }
      display_.cursorLeft();
      break;
    case 30:
      if (s.cursorRow > 1) {
        --s.cursorRow;
        s.pastLastColumn = false;
      }
      break;
    case 31:
      if (s.cursorRow < lastRow) {
        ++s.cursorRow;
        s.pastLastColumn = false;
      }
      break;
    default:
      show(byte);
      break;
  }
}

}  // namespace kestrane::console
