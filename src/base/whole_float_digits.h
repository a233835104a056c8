#pragma once
// The decimal digits of a whole single-precision magnitude too large for 64
// bits, without a 128-bit integer type (which 32-bit targets lack).

#include <cmath>
#include <cstdint>

#include "base/decimal.h"

namespace kestrane {

// Writes the digits of `magnitude`, a whole value of 2^24 or more, so that
// they end just before `end`; returns where they begin (at most 39 digits).
// The value is its 24-bit significand shifted left: the shift is carried out
// on base-10^9 limbs, each of which is then written as nine digits, the
// leading one without its leading zeros.
template <typename Byte>
Byte* writeLargeWholeDigits(float magnitude, Byte* end) {
  constexpr std::uint32_t limbBase = 1'000'000'000;
  int exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);
  const auto significand = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int shift = exponent - 24;
  // 2^128 < 10^45: five limbs, least significant first.
  std::uint32_t limbs[5] = {significand % limbBase, significand / limbBase, 0, 0, 0};
  int used = limbs[1] != 0 ? 2 : 1;
  while (shift > 0) {
    // A limb below 2^30 shifted by up to 31 bits, plus the carry, fits in 64 bits.
    const int step = shift < 31 ? shift : 31;
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const std::uint64_t wide = (std::uint64_t{limbs[i]} << step) + carry;
      limbs[i] = static_cast<std::uint32_t>(wide % limbBase);
      carry = wide / limbBase;
    }
    while (carry != 0) {
      limbs[used++] = static_cast<std::uint32_t>(carry % limbBase);
      carry /= limbBase;
    }
    shift -= step;
  }
  for (int i = 0; i + 1 < used; ++i) {
    std::uint32_t limb = limbs[i];
    for (int digit = 0; digit < 9; ++digit, limb /= 10) *--end = static_cast<Byte>('0' + limb % 10);
  }
  return writeDigits(limbs[used - 1], end);
}

}  // namespace kestrane
