#pragma once
// Decimal digits: the one writer of a whole number's digits, used wherever a
// number is shown (sheet slots, plain printing, terminal controls), and the
// date as the program shows it.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrane {

namespace detail {
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
}  // namespace detail

// Writes the decimal digits of `magnitude` so that they end just before
// `end`; returns where they begin. Zero is the single digit 0; no sign, no
// leading zeros. At most 10 digits for 32 bits, 20 for 64, 39 for 128.
template <typename Unsigned, typename Byte>
[[gnu::always_inline]] inline Byte* writeDigits(Unsigned magnitude, Byte* end) {
  static_assert(sizeof(Byte) == 1);
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    end -= 2;
    std::memcpy(end, detail::digitPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, detail::digitPairs + 2 * static_cast<std::size_t>(magnitude), 2);
  } else {
    *--end = static_cast<Byte>('0' + static_cast<int>(magnitude));
  }
  return end;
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

}  // namespace kestrane
