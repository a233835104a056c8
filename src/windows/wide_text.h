#pragma once
// Code page 437 text and Windows' UTF-16: names of files and what the
// console shows. Every code page 437 byte has its character; a character
// outside the code page has no byte.

#include <optional>
#include <string>
#include <string_view>

namespace kestrane::windows {

// Each byte as its code page 437 character, the graphic characters of the
// bytes 1 to 31 included.
std::wstring wideFromCp437(std::string_view bytes);

// The code page 437 bytes of a UTF-16 text; nullopt when a character has no
// byte (or the text is not well formed). The control characters U+0001 to
// U+001F stand for their own bytes.
std::optional<std::string> cp437FromWide(std::wstring_view text);

}  // namespace kestrane::windows
