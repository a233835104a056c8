/*
 * Converts text between code page 437 bytes and UTF-16, one character at a time through the
 * console's tables. Going wide gives text for any bytes; coming back gives up at the first
 * character without a byte.
 */
#include "windows/wide_text.h"

#include <cstdint>

#include "console/cp437.h"

namespace kestrane::windows {

namespace {

void appendUtf16(std::wstring& out, char32_t c) {
  if (c >= 0x10000) {
    // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
    c -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(c));
  }
}

}  // namespace

std::wstring wideFromCp437(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char b : bytes) appendUtf16(out, console::cp437ToUnicode(static_cast<std::uint8_t>(b)));
  return out;
}

std::optional<std::string> cp437FromWide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    // A surrogate without its partner stays as it is and goes to the table alone.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // Taken before the table, so U+0007 gives byte 7.
    if (c >= 1 && c < 0x20) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const std::optional<std::uint8_t> byte = console::unicodeToCp437(c);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace kestrane::windows
