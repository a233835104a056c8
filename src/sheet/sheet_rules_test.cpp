/*
 * Runs tables of held values through the sheet's rules and compares the code and, where the rule
 * succeeds, the result. Each row goes through expectBothKinds, so the float and HeldWhole
 * overloads must agree on it.
 */
#include "sheet/sheet_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kestrane::sheet {
namespace {

// Each rule answers alike for a held value given as a single-precision value
// and as the whole number a record's bytes give, and as the sheet's tables
// say.
template <typename Rule>
void expectBothKinds(std::int64_t held, Rule rule) {
  // The value must be one a float holds exactly, or the two calls test different numbers:
  // 2147483647 would become 2147483648 as a float and fail in that call alone.
  SCOPED_TRACE("held " + std::to_string(held));
  rule(static_cast<float>(held));
  rule(HeldWhole{held});
}

TEST(SheetRulesTest, FlagMarks) {
  struct Case {
    std::int64_t flag;
    std::string mark;
    base::ErrorCode code;
  };
  // The position is the flag plus one: 32766 gives 32767, which still fits 16 bits and is merely
  // past the text, while 32767 gives 32768 and overflows. Flag -1 gives position 0, before the
  // first byte.
  const Case cases[] = {{0, " ", 0},    {1, "X", 0}, {2, "", 0},     {32766, "", 0},
                        {32767, "", 6}, {-1, "", 5}, {-32768, "", 5}};
  for (const Case& c : cases) {
    expectBothKinds(c.flag, [&](auto held) {
      const base::Checked<std::string_view> mark = flagMark(held);
      EXPECT_EQ(mark.code, c.code);
      if (mark.ok()) {
        EXPECT_EQ(mark.value, c.mark);
      }
    });
  }
}

TEST(SheetRulesTest, ArchiverPositions) {
  struct Case {
    std::int64_t archiver;
    int position;
    base::ErrorCode code;
  };
  // The position of a failing row is a filler that is not compared.
  const Case cases[] = {{0, 1, 0}, {4, 5, 0}, {5, 0, 5}, {-1, 0, 5}, {7, 0, 5}, {32767, 0, 6}};
  for (const Case& c : cases) {
    expectBothKinds(c.archiver, [&](auto held) {
      const base::Checked<int> position = archiverPosition(held);
      EXPECT_EQ(position.code, c.code);
      if (position.ok()) {
        EXPECT_EQ(position.value, c.position);
      }
    });
  }
  EXPECT_EQ(archiverMarkAt(1, 1), "X");
  EXPECT_EQ(archiverMarkAt(1, 2), " ");
}

TEST(SheetRulesTest, ProtocolBytes) {
  struct Case {
    std::int64_t code;
    char byte;
    base::ErrorCode error;
  };
  // 40000 is code 6, not 5, because the 16-bit conversion comes before the test for 0 to 255.
  const Case cases[] = {{90, 'Z', 0}, {0, '\0', 0}, {255, '\xFF', 0}, {256, 0, 5}, {-1, 0, 5}, {40000, 0, 6}};
  for (const Case& c : cases) {
    expectBothKinds(c.code, [&](auto held) {
      const base::Checked<char> byte = protocolByte(held);
      EXPECT_EQ(byte.code, c.error);
      if (byte.ok()) {
        EXPECT_EQ(byte.value, c.byte);
      }
    });
  }
}

// The held byte counts of the sheet's K D/L Today examples.
TEST(SheetRulesTest, KilobytesDownloadedToday) {
  struct Case {
    std::int64_t heldBytes;
    std::int32_t kilobytes;
    base::ErrorCode code;
  };
  // The negative rows tell truncation from rounding down: -1025 / 1024 gives -1, not -2.
  // 2147483520 is the largest float below 2^31, so the last two rows sit on either side of the
  // 32-bit limit.
  const Case cases[] = {{1023, 0, 0},
                        {1024, 1, 0},
                        {2047, 1, 0},
                        {-1, 0, 0},
                        {-1024, -1, 0},
                        {-1025, -1, 0},
                        {-2147483648, -2097152, 0},
                        {16777216, 16384, 0},
                        {33554432, 32768, 0},
                        {2147483520, 2097151, 0},
                        {2147483648, 0, 6}};
  for (const Case& c : cases) {
    expectBothKinds(c.heldBytes, [&](auto held) {
      const base::Checked<std::int32_t> count = kilobytesOf(held);
      EXPECT_EQ(count.code, c.code);
      if (count.ok()) {
        EXPECT_EQ(count.value, c.kilobytes);
      }
    });
  }
}

TEST(SheetRulesTest, CodeTexts) {
  const CodeTable table{"Novice", "Expert", "Super"};
  // No row has an error code, since codeText only compares and converts nothing: 32767 gets the
  // text for other values here.
  const std::pair<std::int64_t, std::string_view> cases[] = {{0, "Novice"}, {1, "Expert"}, {2, "Super"},
                                                             {3, "???"},    {-1, "???"},   {32767, "???"}};
  for (const auto& c : cases) {
    expectBothKinds(c.first, [&](auto held) { EXPECT_EQ(codeText(held, table), c.second); });
  }
}

}  // namespace
}  // namespace kestrane::sheet
