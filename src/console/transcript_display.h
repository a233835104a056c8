#pragma once
// The screen as a plain UTF-8 transcript, for standard output that is not a
// terminal or console (a file, a pipe): every character shown as its glyph,
// "\n" where the cursor goes to a new row, "\b" for a cursor left, "\f" where
// the screen is cleared. The bell leaves no trace. Written out at every
// present and at the end.

#include <cstdint>
#include <string>

#include "console/byte_sink.h"
#include "host/display.h"

namespace kestrane::console {

class TranscriptDisplay final : public host::Display {
 public:
  explicit TranscriptDisplay(ByteSink& out) : out_(out) {}
  ~TranscriptDisplay() override { finish(); }
  TranscriptDisplay(const TranscriptDisplay&) = delete;
  TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;

  void shown(std::uint8_t byte) override;
  void newRow() override { add('\n'); }
  void cursorLeft() override { add('\b'); }
  void cleared() override { add('\f'); }
  void bell() override {}
  void present(const host::ScreenImage&) override { finish(); }

  // Writes out what is held.
  void finish();

 private:
  static constexpr std::size_t flushAt = 4096;
  void add(char c) {
    held_.push_back(c);
    if (held_.size() >= flushAt) finish();
  }

  ByteSink& out_;
  std::string held_;
};

}  // namespace kestrane::console
