#pragma once
// The screen as a plain UTF-8 transcript, for standard output that is not
// the console (a file, a pipe), as on Linux: every character shown as its
// glyph, "\n" where the cursor goes to a new row, "\b" for a cursor left,
// "\f" where the screen is cleared. The bell leaves no trace. Written out at
// every present and at the end.

#include <windows.h>

#include <string>

#include "host/display.h"

namespace kestrane::windows {

using namespace host;

class TranscriptDisplay final : public Display {
 public:
  explicit TranscriptDisplay(HANDLE output) : output_(output) {}
  ~TranscriptDisplay() override { finish(); }

  void shown(std::uint8_t byte) override;
  void newRow() override { add('\n'); }
  void cursorLeft() override { add('\b'); }
  void cleared() override { add('\f'); }
  void bell() override {}
  void present(const ScreenImage&) override { finish(); }

  // Writes out what is held; a failure to write is not reported (a screen
  // never fails).
  void finish();

 private:
  static constexpr std::size_t flushAt = 4096;
  void add(char c) {
    held_.push_back(c);
    if (held_.size() >= flushAt) finish();
  }

  HANDLE output_;
  std::string held_;
};

// Writes all of `bytes` to a file or pipe handle; false when it fails.
bool writeAllTo(HANDLE output, std::string_view bytes);

}  // namespace kestrane::windows
