/*
 * Checks the converter against listings with known UTF-8 results, and then against all 256 byte
 * values in the middle of a line. The listings run with both kinds of line end, whole and one byte
 * at a time, to show that the held state does not depend on how the input is cut.
 */
#include "utf8copy/listing_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrane::utf8copy {
namespace {

// Converts in pieces of `piece` bytes, or in one go for 0, and calls finish so that a CR or FF
// held at the end still appears.
std::string converted(const std::string& listing, bool keepCarriageReturns, std::size_t piece = 0) {
  ListingToUtf8 converter(keepCarriageReturns);
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(listing.data());
  // A step past the end makes the loop run once for a listing that has bytes.
  if (piece == 0) piece = listing.size() + 1;
  for (std::size_t at = 0; at < listing.size(); at += piece) {
    converter.convert(std::span(bytes + at, std::min(piece, listing.size() - at)), out);
  }
  converter.finish(out);
  return out;
}

struct Case {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string listing;
  std::string lf;    // with LF line ends
  std::string crlf;  // with CR LF kept
};

// The glyphs are those of the PC's screen: 7 a bullet, 8 an inverse bullet,
// 10 an inverse circle, 12 the female sign, 13 a quaver, 27 a left arrow.
const std::vector<Case> cases = {
    {"LineEnds", "A\r\nB\r\n", "A\nB\n", "A\r\nB\r\n"},
    {"FormFeedLine", "A\r\n\f\r\nB\r\n", "A\n\f\nB\n", "A\r\n\f\r\nB\r\n"},
    {"FormFeedLineFirst", "\f\r\n", "\f\n", "\f\r\n"},
    {"EscapeSequence", "\x1b]0;x\x07\x1b[2J\r\n", "\u2190]0;x\u2022\u2190[2J\n", "\u2190]0;x\u2022\u2190[2J\r\n"},
    {"Backspace", "ab\b\bX\r\n", "ab\u25D8\u25D8X\n", "ab\u25D8\u25D8X\r\n"},
    {"LineFeedAlone", "a\nb", "a\u25D9b", "a\u25D9b"},
    {"CarriageReturnAlone", "a\rb", "a\u266Ab", "a\u266Ab"},
    {"CarriageReturnBeforeALineEnd", "a\r\r\n", "a\u266A\n", "a\u266A\r\n"},
    {"CarriageReturnAtTheEnd", "a\r", "a\u266A", "a\u266A"},
    {"FormFeedInALine", "a\f\r\n", "a\u2640\n", "a\u2640\r\n"},
    {"FormFeedBeforeText", "\fX\r\n", "\u2640X\n", "\u2640X\r\n"},
    {"FormFeedAndCarriageReturnBeforeText", "\f\rX", "\u2640\u266AX", "\u2640\u266AX"},
    {"FormFeedAndCarriageReturnAtTheEnd", "\f\r", "\u2640\u266A", "\u2640\u266A"},
    {"FormFeedAtTheEnd", "a\r\n\f", "a\n\u2640", "a\r\n\u2640"},
    {"TwoFormFeeds", "\f\f\r\n", "\u2640\u2640\n", "\u2640\u2640\r\n"},
    {"FormFeedCarriageReturnCarriageReturn", "\f\r\r\n", "\u2640\u266A\n", "\u2640\u266A\r\n"},
    {"NulDeleteAndNoBreakSpace", std::string("\0\x7f\xff|", 4), " \u2302 |", " \u2302 |"},
    {"BoxDrawingAndLetters", "\xda\xc4\xbf\x82\xe1\x9e", "\u250C\u2500\u2510\u00E9\u00DF\u20A7",
     "\u250C\u2500\u2510\u00E9\u00DF\u20A7"},
    {"ControlGlyphs", "\x01\x02\x1f", "\u263A\u263B\u25BC", "\u263A\u263B\u25BC"},
};

class ListingToUtf8Test : public ::testing::TestWithParam<Case> {};

TEST_P(ListingToUtf8Test, ShowsTextBytesAsGlyphsAndKeepsTheLayout) {
  const Case& c = GetParam();
  EXPECT_EQ(converted(c.listing, false), c.lf);
  EXPECT_EQ(converted(c.listing, true), c.crlf);
  // Fed a byte at a time, the held bytes carry over from piece to piece.
  EXPECT_EQ(converted(c.listing, false, 1), c.lf);
  // Pieces of one byte split CR LF and FF CR LF at each point where they can be split.
  EXPECT_EQ(converted(c.listing, true, 1), c.crlf);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Bytes, ListingToUtf8Test, ::testing::ValuesIn(cases), caseName);

// The code points of a UTF-8 text; fails the test on a malformed sequence.
std::vector<char32_t> decodeUtf8(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The leading bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A continuation
    // byte in this place gives 0 and is reported.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
      ADD_FAILURE() << "malformed UTF-8 at byte " << i;
      return points;
    }
    // The mask keeps the lead's payload bits, 0x0F for length 3. For E2 86 90 that leaves 2, and
    // six bits from each following byte make 0x86 and then 0x2190.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        ADD_FAILURE() << "malformed UTF-8 at byte " << i + k;
        return points;
      }
      c = (c << 6) | (next & 0x3F);
    }
    points.push_back(c);
    i += length;
  }
  return points;
}

TEST(ListingToUtf8, EveryByteInATextGivesOneCharacterThatIsNoControl) {
  for (const bool keep : {false, true}) {
    for (int b = 0; b < 256; ++b) {
      // The "x" in front keeps an FF from standing at a line start, and the one behind keeps a CR
      // from joining the line end, so both count as text.
      const std::string line = std::string("x") + static_cast<char>(b) + "x\r\n";
      const std::vector<char32_t> points = decodeUtf8(converted(line, keep));
      // The two "x", the glyph and LF make four, and a kept CR makes five. The assertion also
      // guards the access to points[1].
      ASSERT_EQ(points.size(), keep ? 5u : 4u) << "byte " << b;
      // Rules out 0 to 31, 127 and the control range 0x80 to 0x9F.
      EXPECT_TRUE(points[1] >= 0x20 && points[1] != 0x7F && !(points[1] >= 0x80 && points[1] < 0xA0))
          << "byte " << b << " gives U+" << std::hex << static_cast<std::uint32_t>(points[1]);
    }
  }
}

}  // namespace
}  // namespace kestrane::utf8copy
