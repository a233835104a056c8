/*
 * Holds the digit writer to exact decimal results, first against literal digits and then, where
 * the compiler allows, against 128-bit integer arithmetic. Both tests take the digits through one
 * helper that turns the written range into a string.
 */
#include "base/whole_float_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kestrane {
namespace {

// The writer fills the room backwards from `end` and adds no terminator, so the string starts at
// the returned pointer.
std::string digitsOf(float magnitude) {
  char room[48];
  char* const end = room + sizeof room;
  return std::string(writeLargeWholeDigits(magnitude, end), end);
}

TEST(WriteLargeWholeDigits, WritesPowersOfTwoAndTheLargestValueExactly) {
  struct Case {
    float magnitude;
    const char* digits;
  };
  const Case cases[] = {
      {0x1p24f, "16777216"},
      {0x1p32f, "4294967296"},
      {0x1p64f, "18446744073709551616"},
      {0x1.000002p64f, "18446746272732807168"},
      {0x1p100f, "1267650600228229401496703205376"},
      {0x1p127f, "170141183460469231731687303715884105728"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
  };
  for (const Case& c : cases) EXPECT_EQ(digitsOf(c.magnitude), c.digits) << c.digits;
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has a 128-bit integer, the digits are those of the
// value converted to it, for significands across the whole range of every
// exponent from 2^64 up.
TEST(WriteLargeWholeDigits, AgreesWithThe128BitConversion) {
  __extension__ typedef unsigned __int128 Wide;
  for (int exponent = 64; exponent <= 127; ++exponent) {
    for (std::uint32_t significand = 1u << 23; significand < 1u << 24; significand += 4099) {
      // The second value mirrors the first from the top: 2^23 is paired with 2^24 - 1, so the
      // significand of all ones is tried although steps of 4099 miss it.
      for (const std::uint32_t s : {significand, (1u << 24) - 1 - (significand - (1u << 23))}) {
        const float magnitude = std::ldexp(static_cast<float>(s), exponent - 23);
        char room[48];
        char* const end = room + sizeof room;
        const std::string wide(writeDigits(static_cast<Wide>(magnitude), end), end);
        ASSERT_EQ(digitsOf(magnitude), wide) << s << " * 2^" << exponent - 23;
      }
    }
  }
}
#endif

}  // namespace
}  // namespace kestrane
