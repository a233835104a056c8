#pragma once
// Keys as tests expect them from the keyboard.

#include <string>

namespace kestrane::testkit {

// A key without a character, as the keyboard gives it: 0 and its scan code.
inline std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

}  // namespace kestrane::testkit
