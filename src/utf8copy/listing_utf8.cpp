/*
 * Runs the listing's bytes through a small state machine that holds back a CR, or an FF at the
 * start of a line, until later bytes show whether it is layout or text. The state outlives each
 * call of convert, so a listing may come in pieces of any size. finish must follow the last piece,
 * or a byte still held would be missing from the output.
 */
#include "utf8copy/listing_utf8.h"

#include "console/cp437.h"

namespace kestrane::utf8copy {
namespace {

constexpr std::uint8_t carriageReturn = 0x0D;
constexpr std::uint8_t lineFeed = 0x0A;
constexpr std::uint8_t formFeed = 0x0C;

void glyph(std::uint8_t byte, std::string& out) { out.append(console::cp437Glyph(byte)); }

}  // namespace

void ListingToUtf8::convert(std::span<const std::uint8_t> bytes, std::string& out) {
  for (const std::uint8_t byte : bytes) take(byte, out);
}

void ListingToUtf8::lineEnd(std::string& out) {
  if (keepCarriageReturns_) out.push_back('\r');
  out.push_back('\n');
  atLineStart_ = true;
}

void ListingToUtf8::take(std::uint8_t byte, std::string& out) {
  switch (held_) {
    case Held::nothing: break;
    case Held::carriageReturn:
      held_ = Held::nothing;
      if (byte == lineFeed) {
        lineEnd(out);
        return;
      }
      glyph(carriageReturn, out);
      atLineStart_ = false;
      // Goes on below the switch, as `byte` itself is still to be handled: in CR CR LF the second
      // CR is held in turn and ends the line.
      break;
    case Held::formFeed:
      if (byte == carriageReturn) {
        held_ = Held::formFeedCarriageReturn;
        return;
      }
      held_ = Held::nothing;
      glyph(formFeed, out);
      // Makes the second FF of FF FF a glyph too.
      atLineStart_ = false;
      break;
    case Held::formFeedCarriageReturn:
      if (byte == lineFeed) {
        held_ = Held::nothing;
        out.push_back('\f');
        lineEnd(out);
        return;
      }
      // The form feed was a text's; the CR may still begin a line end.
      glyph(formFeed, out);
      atLineStart_ = false;
      held_ = Held::carriageReturn;
      // Recurses once at most, since the carriageReturn case does not call take.
      take(byte, out);
      return;
  }
  if (byte == carriageReturn) {
    held_ = Held::carriageReturn;
  } else if (byte == formFeed && atLineStart_) {
    held_ = Held::formFeed;
  } else {
    glyph(byte, out);
    atLineStart_ = false;
  }
}

void ListingToUtf8::finish(std::string& out) {
  switch (held_) {
    case Held::nothing: break;
    case Held::carriageReturn: glyph(carriageReturn, out); break;
    case Held::formFeed: glyph(formFeed, out); break;
    case Held::formFeedCarriageReturn:
      glyph(formFeed, out);
      glyph(carriageReturn, out);
      break;
  }
  held_ = Held::nothing;
}

}  // namespace kestrane::utf8copy
