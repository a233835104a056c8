#pragma once
// The screen as a plain UTF-8 transcript, for standard output that is not a
// terminal: every character shown as its glyph, "\n" where the cursor goes to
// a new row, "\b" for a cursor left, "\f" where the screen is cleared. The
// bell leaves no trace. Written out at every present and at the end.

#include <string>

#include "host/display.h"
#include "posix/output_port.h"

namespace kestrane::posix {

using namespace host;

class TranscriptDisplay final : public Display {
 public:
  explicit TranscriptDisplay(OutputPort& out) : out_(out) {}
  ~TranscriptDisplay() override { finish(); }

  void shown(std::uint8_t byte) override;
  void newRow() override { add('\n'); }
  void cursorLeft() override { add('\b'); }
  void cleared() override { add('\f'); }
  void bell() override {}
  void present(const ScreenImage&) override { finish(); }

  // Writes out what is held.
  void finish();

 private:
  static constexpr std::size_t flushAt = 4096;
  void add(char c) {
    held_.push_back(c);
    if (held_.size() >= flushAt) finish();
  }

  OutputPort& out_;
  std::string held_;
};

}  // namespace kestrane::posix
