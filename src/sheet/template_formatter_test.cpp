/*
 * Puts items through a formatter onto a recording sink and compares the bytes it holds, so
 * literals, padding, line ends and the exact point of a failure are checked in one string. A
 * formatter writes ahead: an item first brings out the literal bytes in front of its slot unless
 * that slot is already pending, then its own rendering, then the literal bytes up to the next
 * slot, and the line end last. The expected strings follow from that order, above all where an
 * item is refused after earlier bytes have gone out.
 */
#include "sheet/template_formatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "base/failure.h"
#include "testkit/failure_capture.h"
#include "testkit/fakes.h"
#include "testkit/sheet_frame.h"

namespace kestrane::sheet {
namespace {

using testkit::RecordingSink;

// The bytes recorded for one writeLineEnd; an item put with LineMark::more adds none.
const std::string crlf = "\r\n";

// The width counts both backslashes and must be at least 2, as width - 2 is unsigned and would
// wrap below that. textSlot(3) is a backslash, one blank and a backslash.
std::string textSlot(std::size_t width) { return "\\" + std::string(width - 2, ' ') + "\\"; }


// The rendering is that of the slot alone; the test adds the "<" and ">" around it.
struct TextCase {
  std::string slot;
  std::string text;
  std::string rendering;
};

TEST(TemplateFormatterTest, TextSlotsCutOrPadToTheirWidth) {
  // One byte longer than the 30-wide slot, so putText shows min(31, 30) bytes and drops the final
  // "4".
  const std::string name31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
  const std::vector<TextCase> cases = {
      {textSlot(30), "ALICE", "ALICE" + std::string(25, ' ')},
      {textSlot(30), name31, name31.substr(0, 30)},
      {textSlot(30), "", std::string(30, ' ')},
      {textSlot(3), "No", "No "},
      {textSlot(3), "Yes", "Yes"},
      {"\\\\", "P", "P "},
      {"!", "X", "X"},
      {"!", "", " "},
      {"!", "XY", "X"},
      // Bytes pass unchanged, control bytes and NUL included.
      {textSlot(4), std::string("\x00\xB3\x07", 3), std::string("\x00\xB3\x07 ", 4)},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    // The literal marks on both sides show that the slot is filled to exactly its width and that
    // the scan goes on at the first byte behind it.
    TemplateFormatter line(sink, "<" + c.slot + ">");
    line.putText(c.text, console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, "<" + c.rendering + ">" + crlf) << "slot " << c.slot << " text " << c.text;
  }
}

// The alternative held by `item` picks the method under test: a float goes to putNumber, an int32
// to putInt32.
struct NumberCase {
  int width;
  std::variant<float, std::int32_t> item;
  std::string rendering;
};

// The sign takes a position of its own: -1234 just fills five, while -12345 needs six and is shown
// whole behind "%". Negative zero gets no sign because -0.0f < 0 is false, yet -0.4f is below zero
// and keeps its sign after rounding to 0. Floats from 4294967296 up, such as 1e20f, get their
// digits from writeWholeDigits instead of writeDigits. The int32 minimum has no positive int32
// counterpart, so its magnitude 2147483648 is formed in unsigned arithmetic.
TEST(TemplateFormatterTest, NumberSlotsShowExactDigitsRightAligned) {
  const std::vector<NumberCase> cases = {
      {5, 42.0f, "   42"},
      {5, -7.0f, "   -7"},
      {5, 0.0f, "    0"},
      {5, -0.0f, "    0"},
      {5, 12345.0f, "12345"},
      {5, -1234.0f, "-1234"},
      {5, 123456.0f, "%123456"},
      {5, -12345.0f, "%-12345"},
      {5, 100000.0f, "%100000"},
      {5, 1234567.0f, "%1234567"},
      {10, 123456792.0f, " 123456792"},
      {10, 16777216.0f, "  16777216"},
      {10, 2147483648.0f, "2147483648"},
      {10, -2147483648.0f, "%-2147483648"},
      {10, std::int32_t{2097151}, "   2097151"},
      {10, std::int32_t{-2097152}, "  -2097152"},
      {10, std::int32_t{0}, "         0"},
      {10, std::numeric_limits<std::int32_t>::min(), "%-2147483648"},
      {10, std::numeric_limits<std::int32_t>::max(), "2147483647"},
      // Fractions: the magnitude rounds halves away from zero, the sign
      // comes from the value before rounding.
      {5, 2.5f, "    3"},
      {5, -2.5f, "   -3"},
      {5, 2.4f, "    2"},
      {5, 0.5f, "    1"},
      {5, -0.4f, "   -0"},
      // More than four positions too wide: shown in full behind "%".
      {5, std::int32_t{1234567890}, "%1234567890"},
      {5, 1e20f, "%100000002004087734272"},
      {24, std::numeric_limits<float>::max(), "%340282346638528859811704183484516925440"},
      {1, 7.0f, "7"},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    TemplateFormatter line(sink, "<" + std::string(static_cast<std::size_t>(c.width), '#') + ">");
    if (const float* value = std::get_if<float>(&c.item)) {
      line.putNumber(*value, console::LineMark::endsLine);
    } else {
      line.putInt32(std::get<std::int32_t>(c.item), console::LineMark::endsLine);
    }
    EXPECT_EQ(sink.bytes, "<" + c.rendering + ">" + crlf) << "expected " << c.rendering;
  }
}

TEST(TemplateFormatterTest, WholeSheetLines) {
  const std::string nameTemplate = "    " V "  Name: \\                            \\ " V "    Record ##### of #####    " V;
  const std::string timeTemplate = "    " V " Time Left Today: ##### minutes        " DL RULE29 DR;
  // The lengths are asserted before anything is written, so a miscounted blank in a literal shows
  // up here and not as a puzzling byte mismatch further down.
  ASSERT_EQ(nameTemplate.size(), 75u);
  ASSERT_EQ(timeTemplate.size(), 75u);

  struct LineCase {
    float record, count;
    std::string expected;
  };
  const std::vector<LineCase> nameCases = {
      {1, 42, "    " V "  Name: ALICE                          " V "    Record     1 of    42    " V},
      {100000, 100000, "    " V "  Name: ALICE                          " V "    Record %100000 of %100000    " V},
  };
  ASSERT_EQ(nameCases[0].expected.size(), 75u);
  // Four bytes longer than the template: each "%100000" takes seven bytes in a slot of five, and
  // nothing is cut to keep the frame aligned.
  ASSERT_EQ(nameCases[1].expected.size(), 79u);
  for (const auto& c : nameCases) {
    RecordingSink sink;
    TemplateFormatter line(sink, nameTemplate);
    // The items must come in the order and kind of the slots, here text, number, number; another
    // order would raise typeMismatch. Only the last one ends the line.
    line.putText("ALICE", console::LineMark::more);
    line.putNumber(c.record, console::LineMark::more);
    line.putNumber(c.count, console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, c.expected + crlf);
  }

  RecordingSink sink;
  // The temporary formatter lives to the end of this statement, which is long enough for its
  // single item. The -7 becomes a float and fills the five positions as "   -7".
  TemplateFormatter(sink, timeTemplate).putNumber(-7, console::LineMark::endsLine);
  const std::string expected = "    " V " Time Left Today:    -7 minutes        " DL RULE29 DR;
  ASSERT_EQ(expected.size(), 75u);
  EXPECT_EQ(sink.bytes, expected + crlf);
}

#undef V
#undef DL
#undef DR
#undef RULE29

// slotAt looks past the blanks behind a backslash for a second one. If another byte or the end of
// the template comes first, only the backslash itself is taken as literal and the scan resumes at
// the next byte, so the blanks are written as they stand and a "!" behind them is still found as a
// slot.
TEST(TemplateFormatterTest, BackslashWithoutPartnerIsLiteral) {
  struct Case {
    std::string templateText;
    std::vector<std::string> texts;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a\\b!c", {"X"}, "a\\bXc"},
      {"a\\  b!c", {"X"}, "a\\  bXc"},
      {"!a\\  ", {"X"}, "Xa\\  "},
      {"!\\", {"X"}, "X\\"},
      // A slot of width 3, then a blank and a lone backslash.
      {"\\ \\ \\!", {"X", "Y"}, "X   \\Y"},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    TemplateFormatter line(sink, c.templateText);
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      // A line end after an earlier text would put CR LF into the middle of the expected bytes.
      line.putText(c.texts[i], i + 1 == c.texts.size() ? console::LineMark::endsLine : console::LineMark::more);
    }
    EXPECT_EQ(sink.bytes, c.expected + crlf) << c.templateText;
  }
}

// The high bytes in the filler are the three slot bytes with the top bit set (0x21 gives 0xA1,
// 0x23 gives 0xA3, 0x5C gives 0xDC), so a search that dropped or confused that bit would find
// false slots.
TEST(TemplateFormatterTest, SlotsAreFoundAtEveryPositionOfALongTemplate) {
  // Neighbours of the slot bytes ('"', "$", "]", 0xA1, 0xA3, 0xDC) stay literal.
  const std::string filler = "\"$]\xA1\xA3\xDC x";
  for (std::size_t offset = 0; offset < 24; ++offset) {
    // `before` and `after` hold 24 bytes together, so "!" moves through indexes 0 to 23 while "##"
    // stays at 25. The pair of backslashes moves the other way, from index 51 down to 28.
    std::string before, after;
    for (std::size_t i = 0; i < offset; ++i) before += filler[i % filler.size()];
    for (std::size_t i = offset; i < 24; ++i) after += filler[i % filler.size()];
    RecordingSink sink;
    TemplateFormatter line(sink, before + "!" + after + "##" + after + "\\\\" + before);
    line.putText("X", console::LineMark::more);
    line.putNumber(7, console::LineMark::more);
    line.putText("Y", console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, before + "X" + after + " 7" + after + "Y " + before + crlf) << "offset " << offset;
  }
}

// The constructor only finds the slots; "abc" goes out when the first item finds no slot pending
// and starts the scan.
TEST(TemplateFormatterTest, NothingIsWrittenBeforeTheFirstItem) {
  RecordingSink sink;
  TemplateFormatter line(sink, "abc!def");
  EXPECT_EQ(sink.bytes, "");
  line.putText("X", console::LineMark::endsLine);
  EXPECT_EQ(sink.bytes, "abcXdef" + crlf);
}

TEST(TemplateFormatterTest, TheTemplateIsCopied) {
  RecordingSink sink;
  std::string templateText = "ab!cd";
  // Tried with a long template as well as a short one, since a string may keep few bytes inside
  // the object itself and many in separate storage.
  std::string longTemplate = std::string(200, '-') + "!" + std::string(100, '=');
  TemplateFormatter line(sink, templateText);
  TemplateFormatter longLine(sink, longTemplate);
  // The new text has the old length, so it overwrites the bytes in place; a formatter that still
  // looked at the caller's string would write "x" bytes.
  templateText.assign("xxxxx");
  longTemplate.assign(longTemplate.size(), 'x');
  line.putText("X", console::LineMark::endsLine);
  longLine.putText("Y", console::LineMark::endsLine);
  EXPECT_EQ(sink.bytes, "abXcd" + crlf + std::string(200, '-') + "Y" + std::string(100, '=') + crlf);
}

// Finishing "X" scans on to "#####", which writes "b" before the line end. The number slot then
// stays pending, and "c" behind it would be written only after an item had filled it.
TEST(TemplateFormatterTest, LineEndLeavesPendingSlotAndTheRestUnwritten) {
  RecordingSink sink;
  TemplateFormatter line(sink, "a!b#####c");
  line.putText("X", console::LineMark::endsLine);
  EXPECT_EQ(sink.bytes, "aXb" + crlf);
}

// The 7 fills the last slot and brings out "ef", which leaves no slot pending. "Y" therefore
// starts again at the first byte and writes "ab" once more, with no line end between the passes.
TEST(TemplateFormatterTest, ItemsBeyondTheLastSlotStartANewPass) {
  RecordingSink sink;
  TemplateFormatter line(sink, "ab!cd##ef");
  line.putText("X", console::LineMark::more);
  line.putNumber(7, console::LineMark::more);
  line.putText("Y", console::LineMark::more);
  line.putInt32(-3, console::LineMark::endsLine);
  EXPECT_EQ(sink.bytes, "abXcd 7efabYcd-3ef" + crlf);
}

// The scan for a first slot writes the literal bytes as it goes and learns only at the end that
// there is none, so the whole template is in the sink when the item is refused.
TEST(TemplateFormatterTest, TemplateWithoutSlotsRaises5AfterItsLiteralBytes) {
  for (std::string templateText : {"abc", ""}) {
    RecordingSink sink;
    TemplateFormatter line(sink, templateText);
    base::Failure failure = testkit::requireFailure([&] { line.putText("X", console::LineMark::endsLine); });
    EXPECT_EQ(failure.code, base::error::illegalFunctionCall);
    EXPECT_EQ(sink.bytes, templateText);
  }
}

// takeSlot compares the kinds after the scan has written the literal bytes in front of the slot,
// and before any byte of the item. In the second block "cd" is already out because it was written
// while finishing "X".
TEST(TemplateFormatterTest, WrongKindOfItemRaises13WithNothingOfTheItem) {
  {
    RecordingSink sink;
    TemplateFormatter line(sink, "ab###cd");
    EXPECT_EQ(testkit::requireFailure([&] { line.putText("X", console::LineMark::endsLine); }).code,
              base::error::typeMismatch);
    EXPECT_EQ(sink.bytes, "ab");
  }
  {
    RecordingSink sink;
    TemplateFormatter line(sink, "ab!cd\\ \\");
    line.putText("X", console::LineMark::more);
    EXPECT_EQ(testkit::requireFailure([&] { line.putNumber(1, console::LineMark::endsLine); }).code,
              base::error::typeMismatch);
    EXPECT_EQ(sink.bytes, "abXcd");
  }
  {
    RecordingSink sink;
    TemplateFormatter line(sink, "ab!");
    EXPECT_EQ(testkit::requireFailure([&] { line.putInt32(1, console::LineMark::endsLine); }).code,
              base::error::typeMismatch);
    EXPECT_EQ(sink.bytes, "ab");
  }
}

// The limit is inclusive: 24 positions show 23 blanks and the 5, while a run of 25 raises as soon
// as the scan arrives at it, after the "<" in front.
TEST(TemplateFormatterTest, NumberRunsLongerThan24AreRefusedWhenReached) {
  {
    RecordingSink sink;
    TemplateFormatter line(sink, "<" + std::string(24, '#') + ">");
    line.putNumber(5, console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, "<" + std::string(23, ' ') + "5>" + crlf);
  }
  {
    RecordingSink sink;
    TemplateFormatter line(sink, "<" + std::string(25, '#') + ">");
    EXPECT_EQ(testkit::requireFailure([&] { line.putNumber(5, console::LineMark::endsLine); }).code,
              base::error::illegalFunctionCall);
    EXPECT_EQ(sink.bytes, "<");
  }
  {
    // The scan behind the first slot reaches the long run while putting the
    // first item, before its line end.
    RecordingSink sink;
    TemplateFormatter line(sink, "!-" + std::string(25, '#') + ">");
    EXPECT_EQ(testkit::requireFailure([&] { line.putText("A", console::LineMark::endsLine); }).code,
              base::error::illegalFunctionCall);
    EXPECT_EQ(sink.bytes, "A-");
  }
}

TEST(TemplateFormatterTest, OneLayoutServesEveryLineWrittenFromIt) {
  // A sheet lays its templates out once and writes every record's lines
  // from them: each formatter starts at the first slot again, and nothing
  // one line did carries over to the next.
  const TemplateLayout layout("ab!cd##ef");
  {
    RecordingSink sink;
    TemplateFormatter line(sink, layout);
    line.putText("X", console::LineMark::more);
    line.putNumber(7, console::LineMark::more);
    line.putText("Y", console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, "abXcd 7efabYcd" + crlf);
  }
  {
    RecordingSink sink;
    // The refusal leaves no trace in the layout: scan position and pending slot belong to the
    // formatter, which is why the next one can start at "ab" again.
    TemplateFormatter line(sink, layout);
    EXPECT_EQ(testkit::requireFailure([&] { line.putNumber(1, console::LineMark::endsLine); }).code,
              base::error::typeMismatch);
    EXPECT_EQ(sink.bytes, "ab");
  }
  {
    RecordingSink sink;
    TemplateFormatter line(sink, layout);
    line.putText("Z", console::LineMark::endsLine);
    EXPECT_EQ(sink.bytes, "abZcd" + crlf);
  }
  // Laying out the long run raises nothing; it is stored as the last slot, and each formatter that
  // reaches it is refused anew, as the two passes show.
  const TemplateLayout tooWide("!-" + std::string(25, '#') + ">");
  for (int pass = 0; pass < 2; ++pass) {
    RecordingSink sink;
    TemplateFormatter line(sink, tooWide);
    EXPECT_EQ(testkit::requireFailure([&] { line.putText("A", console::LineMark::endsLine); }).code,
              base::error::illegalFunctionCall);
    EXPECT_EQ(sink.bytes, "A-");
  }
}

// The slot is taken before the value is tested, so "ab" is written but no blank or "%" of the
// number slot.
TEST(TemplateFormatterTest, NumbersWithoutDigitsRaiseOverflow) {
  for (float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
    RecordingSink sink;
    TemplateFormatter line(sink, "ab###");
    EXPECT_EQ(testkit::requireFailure([&] { line.putNumber(value, console::LineMark::endsLine); }).code,
              base::error::overflow);
    EXPECT_EQ(sink.bytes, "ab");
  }
}

// The limits fall inside a literal (2), inside the text (4), behind the padding (8) and between
// the digits of " 42" (12). Up to 8 the failure strikes within putText, so putNumber is not
// reached; at 12 it strikes within putNumber.
TEST(TemplateFormatterTest, SinkFailureStopsTheLineWhereItStruck) {
  struct Case {
    std::size_t failAfter;
    std::string written;
  };
  // Template "abc" slot "de" number slot "fg", items "XYZ" and 42.
  for (const Case& c : std::vector<Case>{{0, ""}, {2, "ab"}, {4, "abcX"}, {8, "abcXYZ  "}, {12, "abcXYZ  de 4"}}) {
    RecordingSink sink;
    sink.failAfter = c.failAfter;
    sink.failCode = base::error::diskFull;
    // The failure raised by the sink has to carry this step's label out through the formatter.
    base::enterStep(2230);
    base::Failure failure = testkit::requireFailure([&] {
      TemplateFormatter line(sink, "abc\\   \\de###fg");
      line.putText("XYZ", console::LineMark::more);
      line.putNumber(42, console::LineMark::endsLine);
    });
    EXPECT_EQ(failure.code, base::error::diskFull);
    EXPECT_EQ(failure.label, 2230);
    EXPECT_EQ(sink.bytes, c.written);
  }
}

}  // namespace
}  // namespace kestrane::sheet
