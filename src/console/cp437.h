#pragma once
// Code page 437, the character set of the screen, the keyboard and the
// board's files, and its meeting point with the terminal's UTF-8.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrane::console {

// The Unicode character of a code page 437 byte. The bytes 0x01 to 0x1F and
// 0x7F are their graphic characters (0x01 is U+263A, 0x7F is U+2302); 0x00
// is U+0000 and 0xFF is the no-break space U+00A0.
char32_t cp437ToUnicode(std::uint8_t byte);

// The UTF-8 bytes that show a code page 437 byte on a terminal. 0x00 and 0xFF
// show as a plain blank. The view points into a table that lives for the run.
std::string_view cp437Glyph(std::uint8_t byte);

// The code page 437 byte of a Unicode character, if the code page has it.
// U+0020 to U+007E are themselves; the graphic characters give their bytes
// (U+263A gives 0x01, U+00E9 gives 0x82). Control characters have none.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

}  // namespace kestrane::console
