#include "windows/wide_text.h"

#include <gtest/gtest.h>

namespace kestrane::windows {
namespace {

// The console shows each byte as its code page 437 character, the control
// range included: the face of byte 1, the box corner of byte 218.
TEST(WideText, EveryByteIsItsCodePageCharacter) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"\x01\x02", L"\u263A\u263B"},
      {"\x0d\x1a\x1b", L"\u266A\u2192\u2190"},
      {"\xda\xc4\xbf\xb3", L"\u250C\u2500\u2510\u2502"},
      {"KESTRANE v1.2", L"KESTRANE v1.2"},
      {"\x82\xe1", L"\u00E9\u00DF"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(wideFromCp437(bytes), text);
    EXPECT_EQ(cp437FromWide(text), bytes);
  }
}

TEST(WideText, NamesOutsideTheCodePageHaveNoBytes) {
  EXPECT_EQ(cp437FromWide(L"caf\u00E9"), "caf\x82");
  EXPECT_EQ(cp437FromWide(L"\u20AC"), std::nullopt);      // the euro sign
  EXPECT_EQ(cp437FromWide(L"\U0001F600"), std::nullopt);  // beyond the BMP
  EXPECT_EQ(cp437FromWide(L"\x07\x0d"), "\x07\x0d");      // control characters are their bytes
}

}  // namespace
}  // namespace kestrane::windows
