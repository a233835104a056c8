#pragma once
// Keys as the program reads them, the PC keyboard's way: a character key is
// its one byte, any other key two bytes, 0 and its scan code.

#include <cstdint>
#include <string_view>

namespace kestrane::keys {

inline constexpr std::uint8_t esc = 27;

// The scan codes of the keys without a character, as the PC keyboard gives
// them alone; with Shift, Ctrl or Alt most of them have codes of their own.
namespace scan {
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t f1 = 59;  // F2 to F10 follow: 60 to 68
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
}  // namespace scan

// Esc is the one key that ends the prompt and a listing.
inline bool isEsc(std::string_view key) { return key.size() == 1 && static_cast<std::uint8_t>(key[0]) == esc; }

}  // namespace kestrane::keys
