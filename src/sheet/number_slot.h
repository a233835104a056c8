#pragma once
// How a number slot shows the sign and digits of its value: right-aligned
// behind blanks when they fit its width, otherwise a "%" in front of them and
// nothing cut, however far the rendering then reaches past the slot. The
// template formatter and the laid-out sheet both render numbers by this.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrane::sheet {

// The sign and digits of `length` bytes fit a slot of `width`.
constexpr bool fitsNumberSlot(std::size_t length, std::size_t width) { return length <= width; }

// The same for the sign and the digits of a 32-bit magnitude, told without
// the digits: they fit when the magnitude has no more digits than the slot
// has room for beside the sign (width 1 at least).
namespace detail {
// 10 to the power of n: the first magnitude with more than n digits.
inline constexpr std::uint32_t firstWithMoreDigits[10] = {1,      10,      100,      1000,      10000,
                                                          100000, 1000000, 10000000, 100000000, 1000000000};
}  // namespace detail

constexpr bool fitsNumberSlot(bool negative, std::uint32_t magnitude, std::size_t width) {
  // Every magnitude has one digit at least.
  const std::size_t digitRoom = width - (negative ? 1 : 0);
  return digitRoom >= 10 || (digitRoom >= 1 && magnitude < detail::firstWithMoreDigits[digitRoom]);
}

// The slot's rendering of the sign and digits that stand from `first` to
// `end`, with room in front of them for `width` blanks or the "%": returns
// where the rendering begins.
inline char* renderNumberSlot(char* first, char* end, std::size_t width) {
  const auto length = static_cast<std::size_t>(end - first);
  if (fitsNumberSlot(length, width)) {
    first -= width - length;
    std::memset(first, ' ', width - length);
  } else {
    *--first = '%';
  }
  return first;
}

}  // namespace kestrane::sheet
