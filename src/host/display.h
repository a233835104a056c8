#pragma once
// Where the console's screen is shown: a terminal, or a plain transcript when
// standard output is not a terminal.
//
// The console keeps the screen itself (80x25 cells of code page 437 bytes and
// a cursor) and tells the display what happens on it, byte by byte; before
// every key poll and at the end it asks the display to present the screen.

#include <array>
#include <cstdint>

namespace kestrane::host {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;

struct ScreenImage {
  std::array<std::array<std::uint8_t, screenColumns>, screenRows> cells{};  // [row-1][column-1]
  int cursorRow = 1;       // 1..25
  int cursorColumn = 1;    // 1..80
  bool pastLastColumn = false;  // a character was just shown in column 80
  // Grows with every change of the screen that keeps it; two images of the
  // same screen with the same revision are the same. 0: not counted.
  std::uint64_t revision = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // A character was shown at the cursor (after any wrap to the next row).
  virtual void shown(std::uint8_t byte) = 0;
  // The cursor moved to the next row, by a line end or by a wrap past column 80.
  virtual void newRow() = 0;
  virtual void cursorLeft() = 0;
  virtual void cleared() = 0;
  virtual void bell() = 0;
  // Brings what the operator sees up to date with the screen.
  virtual void present(const ScreenImage& screen) = 0;
};

}  // namespace kestrane::host
