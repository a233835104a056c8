#pragma once
// Decimal digits: the one writer of a whole number's digits, used wherever a
// number is shown (sheet slots, plain printing, terminal controls), and the
// date as the program shows it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kestrane::base {

namespace detail {
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of `pair` (0 to 99) at `at`.
template <typename Byte>
inline void putPair(Byte* at, std::uint32_t pair) {
  std::memcpy(at, digitPairs + 2 * static_cast<std::size_t>(pair), 2);
}

// The pairs of digits that multiplying the fraction of `fixed` by 100 again
// and again brings into its whole part, from `at` on; returns the last
// `fixed`. Written out pair by pair: kept as a loop, the sheets' digits took
// some 60 instructions a record more (callgrind, the benchmark's varied
// board).
template <typename Byte, int... Pair>
inline std::uint64_t putPairsBehind([[maybe_unused]] Byte* at, std::uint64_t fixed,
                                    std::integer_sequence<int, Pair...>) {
  ((fixed = std::uint64_t{100} * static_cast<std::uint32_t>(fixed),
    putPair(at + 2 * Pair, static_cast<std::uint32_t>(fixed >> 32))),
   ...);
  return fixed;
}

constexpr std::uint64_t powerOfTen(int n) {
  std::uint64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// The digits of a magnitude of exactly `Digits` digits (1 to 10), from the
// left and without a division: one multiplication makes a 32.32 fixed-point
// number of magnitude / 10^(Digits - 2), whose whole part is the first two
// digits; each multiplication of its fraction by 100 brings the next two
// into the whole part, and a last odd digit comes by a multiplication by 10.
// The multipliers, with the shifts and corrections that keep the fraction
// exact enough for every 32-bit magnitude, are those of James Anhalt's itoa
// method (checked for every magnitude of 32 bits; the unit test checks the
// edges of every length).
template <int Digits, typename Byte>
inline Byte* writeDigitsOfLength(std::uint32_t magnitude, Byte* end) {
  static_assert(Digits >= 1 && Digits <= 10);
  Byte* const first = end - Digits;
  if constexpr (Digits == 1) {
    *first = static_cast<Byte>('0' + magnitude);
  } else if constexpr (Digits == 2) {
    putPair(first, magnitude);
  } else {
    constexpr int behind = Digits - 2;  // the digits behind the first two
    constexpr int shift = behind / 5 * behind * 53 / 16;
    constexpr std::uint64_t multiplier =
        (std::uint64_t{1} << (32 + shift)) / powerOfTen(behind) + 1 + behind / 6 - behind / 8;
    std::uint64_t fixed = ((multiplier * magnitude) >> shift) + behind / 6 * 4;
    putPair(first, static_cast<std::uint32_t>(fixed >> 32));
    fixed = putPairsBehind(first + 2, fixed, std::make_integer_sequence<int, behind / 2>());
    if constexpr (behind % 2 == 1) {
      first[Digits - 1] = static_cast<Byte>('0' + ((std::uint64_t{10} * static_cast<std::uint32_t>(fixed)) >> 32));
    }
  }
  return first;
}

// The digits of a magnitude of `Fewest` to `Most` digits: its length found
// by halving the range of lengths.
template <int Fewest, int Most, typename Byte>
inline Byte* writeDigitsBetween(std::uint32_t magnitude, Byte* end) {
  if constexpr (Fewest == Most) {
    return writeDigitsOfLength<Fewest>(magnitude, end);
  } else {
    constexpr int middle = (Fewest + Most) / 2;
    if (magnitude < powerOfTen(middle)) return writeDigitsBetween<Fewest, middle>(magnitude, end);
    return writeDigitsBetween<middle + 1, Most>(magnitude, end);
  }
}
}  // namespace detail

// Writes the decimal digits of `magnitude` so that they end just before
// `end`; returns where they begin. Zero is the single digit 0; no sign, no
// leading zeros. At most 10 digits for 32 bits, 20 for 64. A
// caller that knows a magnitude of 32 bits has at most `MostDigits` digits,
// or at least `FewestDigits`, may say so, which shortens the search for its
// length.
template <int MostDigits = 10, int FewestDigits = 1, typename Unsigned, typename Byte>
inline Byte* writeDigits(Unsigned magnitude, Byte* end) {
  static_assert(sizeof(Byte) == 1);
  if constexpr (sizeof(Unsigned) <= sizeof(std::uint32_t)) {
    static_assert(FewestDigits >= 1 && FewestDigits <= MostDigits && MostDigits <= 10);
    return detail::writeDigitsBetween<FewestDigits, MostDigits>(static_cast<std::uint32_t>(magnitude), end);
  } else {
    while (magnitude >= 100) {
      const auto pair = static_cast<std::uint32_t>(magnitude % 100);
      magnitude /= 100;
      end -= 2;
      detail::putPair(end, pair);
    }
    if (magnitude >= 10) {
      end -= 2;
      detail::putPair(end, static_cast<std::uint32_t>(magnitude));
    } else {
      *--end = static_cast<Byte>('0' + static_cast<int>(magnitude));
    }
    return end;
  }
}

// The digits of a whole single-precision magnitude of any size (every
// finite one is below 2^128), on any processor and without an integer type
// wider than 64 bits: below 2^64 as a 64-bit integer; above, the value as
// four parts of 32 bits, divided by 10^9 part by part, nine digits at a time.
template <typename Byte>
Byte* writeWholeDigits(float magnitude, Byte* end) {
  if (magnitude < 18446744073709551616.0f) return writeDigits(static_cast<std::uint64_t>(magnitude), end);
  // magnitude = mantissa * 2^shift, the mantissa of 24 bits.
  int exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
  const int shift = exponent - 24;
  std::uint32_t parts[4] = {0, 0, 0, 0};  // the lowest first
  const std::uint64_t placed = mantissa << (shift % 32);
  parts[shift / 32] = static_cast<std::uint32_t>(placed);
  if (shift / 32 + 1 < 4) parts[shift / 32 + 1] = static_cast<std::uint32_t>(placed >> 32);
  for (;;) {
    std::uint64_t rest = 0;
    for (int i = 3; i >= 0; --i) {
      const std::uint64_t current = (rest << 32) | parts[i];
      parts[i] = static_cast<std::uint32_t>(current / 1000000000u);
      rest = current % 1000000000u;
    }
    const auto chunk = static_cast<std::uint32_t>(rest);
    if ((parts[0] | parts[1] | parts[2] | parts[3]) == 0) return writeDigits(chunk, end);
    // Nine digits with their leading zeros.
    Byte* const first = end - 9;
    Byte* digits = writeDigits(chunk, end);
    while (digits > first) *--digits = static_cast<Byte>('0');
    end = first;
  }
}

// The last two decimal digits of a value from 0 on, with a leading zero.
template <typename Byte>
inline void writeTwoDigits(Byte* out, int value) {
  std::memcpy(out, detail::digitPairs + 2 * (static_cast<unsigned>(value) % 100), 2);
}

// The date as "MM-DD-YYYY": month and day with a leading zero, the year in
// four digits.
inline constexpr std::size_t dateTextLength = 10;

template <typename Byte>
inline void writeDate(Byte* out, int month, int day, int year) {
  writeTwoDigits(out, month);
  out[2] = '-';
  writeTwoDigits(out + 3, day);
  out[5] = '-';
  writeTwoDigits(out + 6, year / 100);
  writeTwoDigits(out + 8, year);
}

}  // namespace kestrane::base
