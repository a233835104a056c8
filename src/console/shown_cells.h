#pragma once
// What a terminal or a console window shows of the 80x25 screen, cell by
// cell, so that a display sends only the runs of cells that changed since
// it last sent them. A window smaller than the screen shows the part of it
// that fits, from the top left.

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/display.h"

namespace kestrane::console {

class ShownCells {
 public:
  using Cells = decltype(host::ScreenImage::cells);

  // A window of that many rows and columns, showing every cell blank.
  ShownCells(int rows, int columns) {
    fit(rows, columns);
    for (auto& row : shown_) row.fill(0x20);
  }

  // The part of the screen the window shows.
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The window has a new size and was cleared: what it shows is not known,
  // so every visible cell is sent again.
  void resize(int rows, int columns) {
    fit(rows, columns);
    for (auto& row : shown_) row.fill(unknown);
  }

  // A cell's byte as it looks: 0x00 and 0xFF look like a blank.
  static std::uint8_t looks(std::uint8_t byte) { return byte == 0x00 || byte == 0xFF ? 0x20 : byte; }

  // Hands each run of the visible cells of `cells` that look other than
  // what the window shows to `send(row, first, end)` (from 1: the columns
  // `first` up to `end`, not included), row after row and left to right,
  // and takes them as shown. A stretch of unchanged cells between two runs
  // of a row joins them into one when `join(row, first, end)` says so (it
  // costs less to send them again than to start a new run).
  template <typename Join, typename Send>
  void sendChanges(const Cells& cells, Join&& join, Send&& send);

 private:
  static constexpr std::uint16_t unknown = 0x100;  // what the window shows there is not known

  void fit(int rows, int columns) {
    rows_ = std::clamp(rows, 1, host::screenRows);
    columns_ = std::clamp(columns, 1, host::screenColumns);
  }

  int rows_ = host::screenRows;
  int columns_ = host::screenColumns;
  std::array<std::array<std::uint16_t, host::screenColumns>, host::screenRows> shown_{};
};

template <typename Join, typename Send>
void ShownCells::sendChanges(const Cells& cells, Join&& join, Send&& send) {
  for (int row = 1; row <= rows_; ++row) {
    const auto& line = cells[row - 1];
    auto& shown = shown_[row - 1];
    auto differs = [&](int column) { return shown[column - 1] != looks(line[column - 1]); };
    int column = 1;
    while (column <= columns_) {
      if (!differs(column)) {
        ++column;
        continue;
      }
      const int first = column;
      int next = column;
      for (;;) {
        while (column <= columns_ && differs(column)) ++column;
        next = column;
        while (next <= columns_ && !differs(next)) ++next;
        if (next > columns_ || !join(row, column, next)) break;
        column = next;
      }
      for (int c = first; c < column; ++c) shown[c - 1] = looks(line[c - 1]);
      send(row, first, column);
      column = next;
    }
  }
}

}  // namespace kestrane::console
