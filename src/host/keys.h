#pragma once
// Keys as the program reads them, the PC keyboard's way: a character key is
// its one byte, any other key two bytes, 0 and its scan code.

#include <cstdint>
#include <string_view>

namespace kestrane::keys {

inline constexpr std::uint8_t esc = 27;

// Esc is the one key that ends the prompt and a listing.
inline bool isEsc(std::string_view key) { return key.size() == 1 && static_cast<std::uint8_t>(key[0]) == esc; }

}  // namespace kestrane::keys
