/*
 * Checks the conversions between 32-bit integers and held single-precision values, in both
 * directions. The expected values sit where rounding or range decides the answer: halfway cases,
 * the ends of each integer type, NaN and infinity. A value that fits is returned, while a failure
 * is raised and read back through errorCodeOf as its number.
 */
#include "base/single_precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testkit/failure_capture.h"

namespace kestrane::base {
namespace {

using testkit::errorCodeOf;

TEST(ToSingle, RoundsToNearestWithTiesToEven) {
  struct Case {
    std::int32_t stored;
    double held;
  };
  // From 2^24 on, neighbouring integers share a float. 16777217 lies midway between 16777216 and
  // 16777218 and goes down to the even significand; 16777219 goes up to 16777220 for the same
  // reason.
  const Case cases[] = {
      {16777216, 16777216.0},    {16777217, 16777216.0},    {16777218, 16777218.0},
      {16777219, 16777220.0},    {-16777219, -16777220.0},  {123456789, 123456792.0},
      {2147483583, 2147483520.0}, {2147483584, 2147483648.0}, {2147483647, 2147483648.0},
      {-2147483648, -2147483648.0}, {-16777216, -16777216.0}, {0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<double>(toSingle(c.stored)), c.held) << c.stored;
  }
}

TEST(ToInt16, RoundsHalvesToEvenAndChecksTheRange) {
  EXPECT_EQ(toInt16(32767.0f), 32767);
  EXPECT_EQ(toInt16(-32768.0f), -32768);
  EXPECT_EQ(toInt16(2.5f), 2);
  EXPECT_EQ(toInt16(3.5f), 4);
  EXPECT_EQ(toInt16(-2.5f), -2);
  EXPECT_EQ(toInt16(32767.4f), 32767);
  EXPECT_EQ(errorCodeOf([] { toInt16(32768.0f); }), 6);
  EXPECT_EQ(errorCodeOf([] { toInt16(32767.5f); }), 6);  // rounds to 32768
  EXPECT_EQ(errorCodeOf([] { toInt16(-32769.0f); }), 6);
  EXPECT_EQ(errorCodeOf([] { toInt16(std::numeric_limits<float>::quiet_NaN()); }), 6);
}

TEST(ToInt32, TheHeldTwoToThe31DoesNotFit) {
  EXPECT_EQ(toInt32(2147483520.0f), 2147483520);
  EXPECT_EQ(toInt32(-2147483648.0f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(toInt32(0.5f), 0);
  EXPECT_EQ(toInt32(1.5f), 2);
  EXPECT_EQ(errorCodeOf([] { toInt32(2147483648.0f); }), 6);
  EXPECT_EQ(errorCodeOf([] { toInt32(toSingle(2147483584)); }), 6);
  // The next float below -2^31, 256 further down.
  EXPECT_EQ(errorCodeOf([] { toInt32(-2147483904.0f); }), 6);
  EXPECT_EQ(errorCodeOf([] { toInt32(std::numeric_limits<float>::infinity()); }), 6);
}

}  // namespace
}  // namespace kestrane::base
