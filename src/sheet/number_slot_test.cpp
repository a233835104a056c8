/*
 * Checks the two halves of number_slot.h against each other: the rendering of given digits in a
 * slot, and the test that tells from sign and magnitude alone whether they fit. The second must
 * agree with the length of the written number, or a sheet would choose the wrong form.
 */
#include "sheet/number_slot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrane::sheet {
namespace {

std::string rendered(const std::string& signAndDigits, std::size_t width) {
  char room[64];
  // The digits go at the very end of the room, leaving the space in front that renderNumberSlot
  // writes its blanks or "%" into.
  char* const end = room + sizeof room;
  char* const first = end - signAndDigits.size();
  signAndDigits.copy(first, signAndDigits.size());
  char* const shown = renderNumberSlot(first, end, width);
  return std::string(shown, end);
}

TEST(NumberSlotTest, ShowsRightAlignedOrInThePercentForm) {
  struct Case {
    std::size_t width;
    const char* digits;
    const char* shown;
  };
  const Case cases[] = {
      {5, "42", "   42"},
      {5, "-7", "   -7"},
      {5, "0", "    0"},
      {5, "12345", "12345"},
      {5, "-1234", "-1234"},
      {5, "123456", "%123456"},
      {5, "-12345", "%-12345"},
      {10, "123456792", " 123456792"},
      {10, "2147483648", "2147483648"},
      {10, "-2147483648", "%-2147483648"},
      {10, "2097151", "   2097151"},
  };
  for (const Case& c : cases) EXPECT_EQ(rendered(c.digits, c.width), c.shown) << c.digits;
}

// The test made from the magnitude agrees with the one made from the
// rendering's length, at the edges of every number of digits.
TEST(NumberSlotTest, TheMagnitudeTellsWhatTheDigitsTell) {
  for (std::size_t width = 1; width <= 12; ++width) {
    for (std::uint64_t power = 1; power <= 10000000000u; power *= 10) {
      for (std::uint64_t magnitude : {power - 1, power, power + 1}) {
        // Powers run up to 10^10, past 32 bits, where the cast below would wrap.
        if (magnitude > UINT32_MAX) continue;
        for (bool negative : {false, true}) {
          // For width 5, -9999 has length 5 and fits, while -10000 has 6 and doesn't.
          const std::size_t length = std::to_string(magnitude).size() + (negative ? 1 : 0);
          EXPECT_EQ(fitsNumberSlot(negative, static_cast<std::uint32_t>(magnitude), width), length <= width)
              << width << " " << negative << " " << magnitude;
        }
      }
    }
    EXPECT_EQ(fitsNumberSlot(false, UINT32_MAX, width), width >= 10);
  }
}

}  // namespace
}  // namespace kestrane::sheet
