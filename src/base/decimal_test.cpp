/*
 * Checks the digit and date writers by turning what they write into strings and comparing these
 * with literals, the library's conversion or a second way to the same digits. Two small helpers
 * give each writer the end of a local buffer and build a string from the returned start up to that
 * end, so a wrong start fails as surely as a wrong digit. The sweeps over large floats need a
 * 128-bit integer and are built only where the compiler has one.
 */
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace kestrane::base {
namespace {

template <typename Unsigned>
std::string decimal(Unsigned magnitude) {
  // The digits grow down from the end, and the longest magnitude used here, 2^128 - 1, takes 39 of
  // the 48 bytes.
  char room[48];
  char* const end = room + sizeof room;
  return std::string(writeDigits(magnitude, end), end);
}

TEST(WriteDigits, WritesEveryDigitWithoutLeadingZerosEndingWhereAsked) {
  struct Case {
    std::uint32_t magnitude;
    const char* digits;
  };
  const Case cases[] = {{0, "0"},
                        {7, "7"},
                        {10, "10"},
                        {99, "99"},
                        {100, "100"},
                        {1000, "1000"},
                        {12345, "12345"},
                        {100000, "100000"},
                        {2097151, "2097151"},
                        {123456792, "123456792"},
                        {2147483648u, "2147483648"},
                        {4294967295u, "4294967295"}};
  for (const Case& c : cases) EXPECT_EQ(decimal(c.magnitude), c.digits) << c.magnitude;
}

// Each length of a 32-bit magnitude has its own way to its digits: the
// smallest and the largest of every length, and some between, against the
// library's conversion; with the most digits said, for those that have no
// more.
TEST(WriteDigits, WritesMagnitudesOfEveryLength) {
  // Counted in 64 bits, because the last step takes it to 10^10; for ten digits the largest is cut
  // to the 32-bit limit.
  std::uint64_t smallest = 1;
  for (int length = 1; length <= 10; ++length, smallest *= 10) {
    const std::uint64_t largest = std::min<std::uint64_t>(smallest * 10 - 1, 4294967295u);
    for (std::uint64_t m :
         {smallest, smallest + 1, smallest * 2 - 1, smallest * 3 + 7, largest / 7 * 5, largest - 1, largest}) {
      // Zero has one digit too, but no power of ten reaches it, so it takes the place of 1.
      if (length == 1 && m == smallest) m = 0;
      const auto magnitude = static_cast<std::uint32_t>(m);
      EXPECT_EQ(decimal(magnitude), std::to_string(magnitude)) << magnitude;
      char room[10];
      // The promise of at most five digits must hold: a longer magnitude would be written as if it
      // had five.
      if (length <= 5) {
        EXPECT_EQ(std::string(writeDigits<5>(magnitude, room + 10), room + 10), std::to_string(magnitude));
      }
    }
  }
}

TEST(WriteDigits, WritesWideMagnitudes) {
  EXPECT_EQ(decimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  EXPECT_EQ(decimal(~Wide{0}), "340282366920938463463374607431768211455");
#endif
}

std::string wholeDecimal(float magnitude) {
  char room[48];
  char* const end = room + sizeof room;
  return std::string(writeWholeDigits(magnitude, end), end);
}

TEST(WriteWholeDigits, WritesEveryDigitOfAnySinglePrecisionMagnitude) {
  // From 2^64 on the digits come in chunks of nine, and a chunk inside the number needs its
  // leading zeros: 1.0e30f splits into 1000, 000015047, 466219876 and 688855040.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},
      {4294967296.0f, "4294967296"},
      {18446742974197923840.0f, "18446742974197923840"},                        // the largest below 2^64
      {18446744073709551616.0f, "18446744073709551616"},                        // 2^64
      {1267650600228229401496703205376.0f, "1267650600228229401496703205376"},  // 2^100
      {170141183460469231731687303715884105728.0f, "170141183460469231731687303715884105728"},  // 2^127
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {1.0e30f, "1000000015047466219876688855040"},
  };
  for (const auto& [magnitude, digits] : cases) EXPECT_EQ(wholeDecimal(magnitude), digits);
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has a 128-bit integer, the digits of every power of two
// from 2^64 on, and of the largest magnitude of every exponent, are its.
TEST(WriteWholeDigits, GivesTheDigitsOfTheWidestInteger) {
  __extension__ typedef unsigned __int128 Wide;
  for (int exponent = 64; exponent < 128; ++exponent) {
    for (std::uint32_t mantissa : {0x800000u, 0x800001u, 0xABCDEFu, 0xFFFFFFu}) {
      const Wide value = Wide{mantissa} << (exponent - 23);
      if (exponent - 23 + 24 > 128) continue;
      // A mantissa of 24 bits fits a float exactly and scaling by a power of two loses nothing, so
      // both sides hold the same number.
      const float magnitude = std::ldexp(static_cast<float>(mantissa), exponent - 23);
      EXPECT_EQ(wholeDecimal(magnitude), decimal(value)) << exponent << " " << mantissa;
    }
  }
}
#endif

#if defined(__SIZEOF_INT128__)
// The same, for significands across the whole range of every exponent from
// 2^64 up, against the value converted to the 128-bit integer.
TEST(WriteWholeDigits, AgreesWithThe128BitConversionAcrossEverySignificand) {
  __extension__ typedef unsigned __int128 Wide;
  for (int exponent = 64; exponent <= 127; ++exponent) {
    for (std::uint32_t significand = 1u << 23; significand < 1u << 24; significand += 4099) {
      // The second value mirrors the first, so the stride of 4099 still meets both ends: 2^23 is
      // paired with 2^24 - 1.
      for (const std::uint32_t s : {significand, (1u << 24) - 1 - (significand - (1u << 23))}) {
        const float magnitude = std::ldexp(static_cast<float>(s), exponent - 23);
        ASSERT_EQ(wholeDecimal(magnitude), decimal(static_cast<Wide>(magnitude))) << s << " * 2^" << exponent - 23;
      }
    }
  }
}
#endif

TEST(WriteDigits, TouchesNothingInFrontOfTheDigits) {
  char room[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  // The end lies one byte before the buffer's, so a write on either side of the three digits would
  // show.
  char* const first = writeDigits(std::uint32_t{305}, room + 5);
  EXPECT_EQ(first, room + 2);
  EXPECT_EQ(std::string(room, 6), "xx305x");
}

TEST(WriteDate, WritesMonthDayAndYearWithLeadingZeros) {
  struct Case {
    int month, day, year;
    const char* text;
  };
  const Case cases[] = {{12, 23, 2026, "12-23-2026"},
                        {1, 5, 1996, "01-05-1996"},
                        {10, 31, 2000, "10-31-2000"},
                        {2, 29, 2099, "02-29-2099"},
                        {7, 1, 1980, "07-01-1980"}};
  for (const Case& c : cases) {
    char text[dateTextLength];
    writeDate(text, c.month, c.day, c.year);
    // No terminator is written, so the length has to be given.
    EXPECT_EQ(std::string(text, sizeof text), c.text);
  }
}

}  // namespace
}  // namespace kestrane::base
