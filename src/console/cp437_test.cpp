#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testkit/cp437_reference.h"

namespace kestrane::console {
namespace {

struct GlyphCase {
  std::uint8_t byte;
  const char* utf8;
};

TEST(Cp437, GlyphsOfSelectedBytes) {
  const GlyphCase cases[] = {
      {0x01, "\u263A"}, {0x02, "\u263B"}, {0x07, "\u2022"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"},
      {0x41, "A"},      {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"},
      {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xBF, "\u2510"}, {0xC0, "\u2514"}, {0xD9, "\u2518"},
      {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0x00, " "},      {0xFF, " "},      {0x20, " "},
  };
  // The byte is printed through int, since streaming a std::uint8_t would show a character instead
  // of its number.
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(cp437Glyph(c.byte)), c.utf8) << "byte " << int(c.byte);
  }
}

// Every byte against a reference made apart from the code's table (see
// scripts/write-cp437-reference.py): its character, the glyph the terminal
// is sent, and the byte a key of that character gives. NUL and the no-break
// space 0xFF show as a plain blank.
TEST(Cp437, EveryByteIsTheReferenceCharacter) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const testkit::Cp437Reference& reference = testkit::cp437Reference[b];
    EXPECT_EQ(cp437ToUnicode(byte), reference.character) << "byte " << b;
    const std::string glyph = b == 0x00 || b == 0xFF ? " " : reference.utf8;
    EXPECT_EQ(std::string(cp437Glyph(byte)), glyph) << "byte " << b;
    if (b != 0x00) {
      EXPECT_EQ(unicodeToCp437(reference.character), std::optional<std::uint8_t>(byte)) << "byte " << b;
    }
  }
}

TEST(Cp437, TableKeepsNoBreakSpaceAndNul) {
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
  EXPECT_EQ(cp437ToUnicode(0x00), U'\0');
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndGlyphIsItsUtf8) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) seen.insert(cp437ToUnicode(static_cast<std::uint8_t>(b)));
  // A set drops duplicates, so two bytes sharing one character would leave fewer than 256 and make
  // the reverse look-up ambiguous.
  EXPECT_EQ(seen.size(), 256u);
  // The glyph of a non-blank byte decodes back to the table's character.
  for (int b = 1; b < 255; ++b) {
    // Bytes 0 and 255 stay out of this loop: their glyph is a blank, which decodes to U+0020 and
    // not to the table's U+0000 and U+00A0.
    const std::string_view g = cp437Glyph(static_cast<std::uint8_t>(b));
    char32_t c = 0;
    const auto lead = static_cast<unsigned char>(g[0]);
    // The length picks the UTF-8 form. For byte 0x82 the glyph is C3 A9: (0x03 << 6) | 0x29 =
    // 0xE9.
    if (g.size() == 1) c = lead;
    else if (g.size() == 2) c = ((lead & 0x1F) << 6) | (g[1] & 0x3F);
    else c = ((lead & 0x0F) << 12) | ((g[1] & 0x3F) << 6) | (g[2] & 0x3F);
    EXPECT_EQ(c, cp437ToUnicode(static_cast<std::uint8_t>(b))) << "byte " << b;
  }
}

TEST(Cp437, RoundTripsThroughUnicode) {
  for (int b = 0x01; b <= 0xFF; ++b) {
    const auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b)));
    // Ends the test on a missing byte, before the empty optional would be read below.
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(unicodeToCp437(U'\u00E9'), std::optional<std::uint8_t>(0x82));
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(unicodeToCp437(U'\u00C0'), std::nullopt);  // A with grave
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\x07'), std::nullopt);  // a control character, not the glyph
  EXPECT_EQ(unicodeToCp437(U'\x7F'), std::nullopt);
}

}  // namespace
}  // namespace kestrane::console
