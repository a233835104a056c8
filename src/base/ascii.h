#pragma once
// Letter case of the ASCII letters only: the DOS names the program handles
// are code page 437 bytes, whose other letters keep their case.

#include <algorithm>
#include <string_view>

namespace kestrane::base::ascii {

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace kestrane::base::ascii
