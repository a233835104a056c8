#pragma once
// A listing in code page 437 (KESTRANE.TXT, a printer job) turned into UTF-8
// that is safe to show on a terminal: every byte becomes the glyph the
// program's screen shows for it, the control bytes 1 to 31 and 127 included
// (byte 27 is the arrow U+2190, never ESC), so a user's alias cannot send a
// terminal an escape sequence. Only the listing's own layout stays as
// control bytes: a CR LF line end becomes LF (or stays CR LF), and the form
// feed that begins a form-feed line (FF CR LF) stays a form feed. A CR, LF
// or FF anywhere else is a byte of a text and shows as its glyph.

#include <cstdint>
#include <span>
#include <string>

namespace kestrane::utf8copy {

class ListingToUtf8 {
 public:
  // keepCarriageReturns: line ends stay CR LF (for Windows), else they are LF.
  explicit ListingToUtf8(bool keepCarriageReturns) : keepCarriageReturns_(keepCarriageReturns) {}

  // Appends the UTF-8 of these bytes to `out`. A CR, or a form feed at the
  // start of a line, is held until the next bytes tell what it is.
  void convert(std::span<const std::uint8_t> bytes, std::string& out);

  // Appends what is still held, as glyphs: the listing ended there.
  void finish(std::string& out);

 private:
  enum class Held { nothing, carriageReturn, formFeed, formFeedCarriageReturn };

  void take(std::uint8_t byte, std::string& out);
  void lineEnd(std::string& out);

  bool keepCarriageReturns_;
  bool atLineStart_ = true;
  Held held_ = Held::nothing;
};

}  // namespace kestrane::utf8copy
