/*
 * Checks the exact bytes that printText, printInt16 and printInt32 hand to a sink. Most cases
 * print into a RecordingSink and compare the bytes it has gathered, either without a width or with
 * a width of 10 that turns the new-line rule on. The last test prints through a Console over a
 * fake display, where the limit is 80 columns. A sink's column carries over from one print to the
 * next, so the order of calls within a case matters.
 */
#include "console/plain_print.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "console/console.h"
#include "testkit/fakes.h"

namespace kestrane::console {
namespace {

using testkit::RecordingSink;

struct IntegerCase {
  std::int32_t value;
  bool wide;  // a 32-bit item rather than a 16-bit one
  std::string written;
};

TEST(PlainPrint, IntegersAreSignDigitsAndOneBlank) {
  // The minimum has no positive int32 counterpart: printInt32 forms its magnitude in unsigned
  // arithmetic as 2147483648, and sign, ten digits and blank then fill its 12-byte buffer exactly.
  const IntegerCase cases[] = {
      {5, false, " 5 "},
      {-3, false, "-3 "},
      {0, false, " 0 "},
      {2280, true, " 2280 "},
      {0, true, " 0 "},
      {32767, false, " 32767 "},
      {-32768, false, "-32768 "},
      {std::numeric_limits<std::int32_t>::max(), true, " 2147483647 "},
      {std::numeric_limits<std::int32_t>::min(), true, "-2147483648 "},
  };
  for (const IntegerCase& c : cases) {
    RecordingSink sink;
    if (c.wide) {
      printInt32(sink, c.value, LineMark::more);
    } else {
      printInt16(sink, static_cast<std::int16_t>(c.value), LineMark::more);
    }
    EXPECT_EQ(sink.bytes, c.written) << c.value;
  }
}

TEST(PlainPrint, ItemsFollowWithNothingBetweenAndTheLastEndsTheLine) {
  RecordingSink sink;
  printText(sink, "Error", LineMark::more);
  printInt16(sink, 5, LineMark::more);
  printText(sink, "in line", LineMark::more);
  printInt32(sink, 2280, LineMark::more);
  printText(sink, ".", LineMark::endsLine);
  EXPECT_EQ(sink.bytes, "Error 5 in line 2280 .\r\n");
}

TEST(PlainPrint, TextsAreWrittenUnchanged) {
  RecordingSink sink;
  // The explicit length keeps the leading zero byte, at which construction from a plain C string
  // would stop.
  const std::string bytes("\x00\x1a\x0d\xb3\xff", 5);
  printText(sink, bytes, LineMark::more);
  printText(sink, "", LineMark::endsLine);  // an empty line: the line end alone
  printText(sink, "", LineMark::endsLine);
  EXPECT_EQ(sink.bytes, bytes + "\r\n\r\n");
}

TEST(PlainPrint, WidthRuleStartsANewLineForAnItemThatWouldNotFit) {
  struct Case {
    const char* name;
    std::function<void(RecordingSink&)> print;
    std::string written;
  };
  const Case cases[] = {
      {"fitsExactly",
       [](RecordingSink& s) {
         // Six bytes leave the sink at column 7: 6 + 4 = 10 still fits the width, while the 6 + 5
         // = 11 of the next case does not.
         printText(s, "abcdef", LineMark::more);
         printText(s, "ghij", LineMark::endsLine);
       },
       "abcdefghij\r\n"},
      {"oneTooMany",
       [](RecordingSink& s) {
         printText(s, "abcdef", LineMark::more);
         printText(s, "ghijk", LineMark::endsLine);
       },
       "abcdef\r\nghijk\r\n"},
      {"integerMovesDown",
       [](RecordingSink& s) {
         printText(s, "abcdefgh", LineMark::more);
         printInt16(s, 42, LineMark::more);
       },
       "abcdefgh\r\n 42 "},
      {"firstItemOfALineNeverMoves",
       [](RecordingSink& s) {
         // Fifteen bytes exceed the width, but at column 1 a new line would gain nothing, so the
         // item stays.
         printText(s, "abcdefghijklmno", LineMark::endsLine);
         printText(s, "abc", LineMark::more);
       },
       "abcdefghijklmno\r\nabc"},
      {"emptyItemAtTheEdge",
       [](RecordingSink& s) {
         // Here 10 + 0 is not greater than 10, so the empty item adds no line end besides its own.
         printText(s, "abcdefghij", LineMark::more);
         printText(s, "", LineMark::endsLine);
       },
       "abcdefghij\r\n"},
  };
  for (const Case& c : cases) {
    RecordingSink limited;
    limited.width = 10;
    c.print(limited);
    EXPECT_EQ(limited.bytes, c.written) << c.name;
  }
  // Without a width nothing ever moves.
  RecordingSink unlimited;
  printText(unlimited, std::string(100, 'x'), LineMark::more);
  printInt32(unlimited, 123456, LineMark::more);
  EXPECT_EQ(unlimited.bytes, std::string(100, 'x') + " 123456 ");
}

TEST(PlainPrint, WidthRuleOnTheScreen) {
  testkit::FakeDisplay display;
  testkit::FakeKeyboard keyboard;
  Console console(display, keyboard);
  printText(console, std::string(76, '.'), LineMark::more);
  printInt16(console, 123, LineMark::more);  // " 123 " would reach column 81
  printText(console, "end", LineMark::endsLine);
  EXPECT_EQ(display.events, std::string(76, '.') + "\n 123 end\n");
  printText(console, std::string(75, '.'), LineMark::more);
  printInt16(console, 123, LineMark::more);  // ends exactly in column 80
  // Column 81 marks a full line whose new row has not been started yet.
  EXPECT_EQ(console.column(), 81);
}

}  // namespace
}  // namespace kestrane::console
