#pragma once
// The screen on a terminal. The display keeps what the terminal shows and at
// each present sends only the cells that changed since (absolute cursor
// positioning, each cell as the UTF-8 glyph of its code page 437 byte), then
// puts the terminal's cursor where the screen's cursor is. No colours, no
// attributes, no alternate screen.
//
// A terminal smaller than 80x25 shows the part that fits; after a resize the
// whole screen is drawn again.

#include <array>
#include <cstdint>
#include <string>

#include "console/shown_cells.h"
#include "host/display.h"
#include "posix/interruptible_wait.h"
#include "posix/output_port.h"
#include "posix/signal_events.h"

namespace kestrane::posix {

struct TerminalSize {
  int rows;
  int columns;
};

class TerminalLink : public OutputPort {
 public:
  virtual TerminalSize size() = 0;
  // The terminal changed size since the last call.
  virtual bool takeResize() = 0;
};

// A terminal on a file descriptor; resizes come from the signal events.
class FdTerminalLink final : public TerminalLink {
 public:
  FdTerminalLink(int fd, Waits& waits) : fd_(fd), waits_(waits) {}
  // A terminal that takes no more output (a stalled connection) holds the
  // program only until a termination request or Esc.
  void send(std::string_view bytes) override { writeWhenReady(fd_, bytes, waits_, Waits::Purpose::presenting); }
  // The window size, or 25x80 when the descriptor cannot tell.
  TerminalSize size() override;
  bool takeResize() override { return waits_.events().takeResize(); }

 private:
  int fd_;
  Waits& waits_;
};

class TtyDisplay final : public host::Display {
 public:
  // Clears the terminal at once.
  explicit TtyDisplay(TerminalLink& link);
  ~TtyDisplay() override { finish(); }

  // The cells themselves tell what changed; the events are not needed.
  void shown(std::uint8_t) override {}
  void newRow() override {}
  void cursorLeft() override {}
  void cleared() override {}
  void bell() override { ++bells_; }
  void present(const host::ScreenImage& screen) override;

  // Presents the last screen again: after a resize (it is then drawn anew)
  // and at the end of the run.
  void refresh() { present(last_); }
  void finish() { present(last_); }

  // The system console is about to write to the same terminal: what was
  // presented stays as it is, and from now on the display leaves the
  // terminal (its contents and its cursor) to that console, sending only
  // the bell.
  void release();

 private:
  // The screen is the one presented last: same cells, cursor in the same
  // place. What a present sends depends only on the cells and the cursor's
  // place; the terminal shows the last screen presented, with its cursor
  // there. An image of the screen in the same revision as the last is that
  // screen, which a present before a key poll finds at once.
  bool sameAsLast(const host::ScreenImage& screen) const {
    return (screen.revision != 0 && screen.revision == last_.revision) || sameCellsAsLast(screen);
  }
  bool sameCellsAsLast(const host::ScreenImage& screen) const;
  // The present of a released display: the bells alone.
  void presentReleased(const host::ScreenImage& screen);
  // Sends what changed since the last present (everything after a resize).
  void draw(const host::ScreenImage& screen, bool resized);
  void moveTo(int row, int column);  // 1-based
  // Sends the cells of `row` from column `first` up to `end`.
  void sendRun(int row, int first, int end);

  TerminalLink& link_;
  console::ShownCells shown_;
  host::ScreenImage last_;
  int cursorRow_ = 1;  // where the terminal's cursor stands; 0 when not known
  int cursorColumn_ = 1;
  int bells_ = 0;
  bool released_ = false;
  std::string out_;
};

}  // namespace kestrane::posix
