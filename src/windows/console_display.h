#pragma once
// The screen in the Windows console. The display keeps what the console
// shows and at each present writes only the runs of cells that changed
// since, each cell as the character of its code page 437 byte through the
// wide-character API (so the glyphs of the bytes 1 to 31 show too), then
// puts the console's cursor where the screen's cursor is. No colours.
//
// The screen stands at the top left of the console's window; a window
// smaller than 80x25 shows the part that fits; after a resize the whole
// screen is drawn again.

#include <windows.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "console/shown_cells.h"
#include "host/display.h"

namespace kestrane::windows {

struct WindowSize {
  int rows;
  int columns;
};

// What the display needs of the console's screen buffer; rows and columns
// count from 1 at the window's top left.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  virtual WindowSize size() = 0;
  virtual void clear() = 0;
  virtual void write(int row, int column, std::wstring_view characters) = 0;
  virtual void moveCursor(int row, int column) = 0;
  virtual void bell() = 0;
};

// The screen buffer of a console output handle.
class WindowsConsoleScreen final : public ConsoleScreen {
 public:
  explicit WindowsConsoleScreen(HANDLE output) : output_(output) {}
  WindowSize size() override;
  void clear() override;
  void write(int row, int column, std::wstring_view characters) override;
  void moveCursor(int row, int column) override;
  void bell() override;

 private:
  // The window's top left in the buffer.
  COORD origin();

  HANDLE output_;
};

class ConsoleDisplay final : public host::Display {
 public:
  // Clears the console's window at once.
  explicit ConsoleDisplay(ConsoleScreen& screen);
  ~ConsoleDisplay() override { finish(); }

  void shown(std::uint8_t) override {}
  void newRow() override {}
  void cursorLeft() override {}
  void cleared() override {}
  void bell() override { ++bells_; }
  void present(const host::ScreenImage& screen) override;

  // The window changed size: the next present draws the whole screen.
  void resized() { resized_ = true; }
  // Presents the last screen again.
  void refresh() { present(last_); }
  void finish() { present(last_); }
  // The system console is about to write to the same console: from now on
  // the display sends only the bell.
  void release();

 private:
  void draw();

  ConsoleScreen& screen_;
  console::ShownCells shown_;
  host::ScreenImage last_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int bells_ = 0;
  bool resized_ = false;
  bool released_ = false;
};

}  // namespace kestrane::windows
