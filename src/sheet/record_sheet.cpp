#include "sheet/record_sheet.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/decimal.h"
#include "base/failure.h"
#include "base/single_precision.h"
#include "console/plain_print.h"
#include "sheet/compiled_sheet.h"
#include "sheet/sheet_lines.h"
#include "sheet/sheet_values.h"
#include "sheet/template_formatter.h"

namespace kestrane {

namespace {

using sheet::Form;
using sheet::SheetInputs;
using sheet::SheetLine;
using sheet::sheetLines;

// The template lines with their slots found, once for the whole run: the
// sheet of every record walks these slots instead of searching each line's
// bytes for them again. One for every line of the sheet, in its order (the
// heading's and the borders' hold no slot and are never used).
const std::vector<TemplateLayout>& sheetLayouts() {
  static const std::vector<TemplateLayout> layouts = [] {
    std::vector<TemplateLayout> made;
    made.reserve(sheet::sheetLineCount);
    for (const SheetLine& line : sheetLines) made.emplace_back(line.text);
    return made;
  }();
  return layouts;
}

// Slot S of line L, in the form the table gives it. A value that can fail is
// made only when its slot is reached, so a bad one fails with the line
// written up to that slot. The last slot of the line ends it.
template <std::size_t L, std::size_t S>
[[gnu::always_inline]] inline void fillSlot(TemplateFormatter& formatter, const SheetInputs& in) {
  constexpr SheetLine line = sheetLines[L];
  constexpr sheet::SlotFill fill = line.fills[S];
  constexpr LineMark mark = S + 1 == line.fillCount ? LineMark::endsLine : LineMark::more;
  if constexpr (fill.form == Form::text) {
    formatter.putText(sheet::textOf(fill.value, in), mark);
  } else if constexpr (fill.form == Form::number) {
    formatter.putNumber(sheet::numberOf(fill.value, in), mark);
  } else if constexpr (fill.form == Form::byteOfCode) {
    const std::int16_t code = toInt16(sheet::numberOf(fill.value, in));
    if (code < 0 || code > 255) raiseError(error::illegalFunctionCall);
    const char byte = static_cast<char>(static_cast<unsigned char>(code));
    formatter.putText(std::string_view(&byte, 1), mark);
  } else {
    static_assert(fill.form == Form::kilobytes);
    formatter.putInt32(toInt32(sheet::numberOf(fill.value, in)) / 1024, mark);
  }
}

template <std::size_t L, std::size_t... S>
[[gnu::always_inline]] inline void fillSlots(TemplateFormatter& formatter, const SheetInputs& in,
                                             std::index_sequence<S...>) {
  (fillSlot<L, S>(formatter, in), ...);
}

// Line L of the table under its step label: the heading and the borders by
// plain printing, the template lines through the template formatter.
template <std::size_t L>
[[gnu::always_inline]] inline void writeLine(const SheetInputs& in, std::string_view title, const host::Date& today,
                                             const std::vector<TemplateLayout>& layouts, LineSink& channel) {
  using enum LineMark;
  constexpr SheetLine line = sheetLines[L];
  enterStep(line.label);
  if constexpr (line.kind == SheetLine::Kind::heading) {
    char date[dateTextLength];
    writeDate(date, today.month, today.day, today.year);
    printText(channel, "     ", more);
    printText(channel, title, more);
    printText(channel, "     ", more);
    printText(channel, std::string_view(date, sizeof date), endsLine);
  } else if constexpr (line.kind == SheetLine::Kind::plain) {
    printText(channel, line.text, endsLine);
  } else {
    TemplateFormatter formatter(channel, layouts[L]);
    fillSlots<L>(formatter, in, std::make_index_sequence<line.fillCount>());
  }
}

template <std::size_t... L>
void writeLines(const SheetInputs& in, std::string_view title, const host::Date& today, LineSink& channel,
                std::index_sequence<L...>) {
  const std::vector<TemplateLayout>& layouts = sheetLayouts();
  (writeLine<L>(in, title, today, layouts, channel), ...);
}

// Steps 2170 to 2390 through the template formatter and plain printing,
// piece by piece, with the date read at step 2170.
void writeSheetLines(const SheetInputs& in, std::string_view title, const host::Date& today, LineSink& channel) {
  writeLines(in, title, today, channel, std::make_index_sequence<sheet::sheetLineCount>());
}

}  // namespace

void printRecordSheet(const UserRecord& record, float recordNumber, float userCount, CompiledSheet& sheet,
                      LineSink& channel, host::Clock& clock) {
  const std::string_view title = sheet.title();
  SheetValues values;
  prepareSheetValues(record, values);
  if (BlockBuffer* block = channel.blockBuffer()) {
    host::Date today{};
    if (!sheet.write(record, values, recordNumber, userCount, clock, today, *block)) {
      // A value the compiled lines do not lay out: the formatter writes the
      // sheet, with the date the compiled lines read at step 2170.
      writeSheetLines({record, values, recordNumber, userCount}, title, today, channel);
    }
  } else {
    enterStep(sheet::headingStep);
    writeSheetLines({record, values, recordNumber, userCount}, title, clock.today(), channel);
  }
  enterStep(2990);
}

bool printRecordSheetFromBytes(std::span<const std::uint8_t, userRecordLength> bytes, float recordNumber,
                               float userCount, CompiledSheet& sheet, LineSink& channel, host::Clock& clock) {
  BlockBuffer* block = channel.blockBuffer();
  if (block == nullptr || !sheet.writeFromRecordBytes(bytes, recordNumber, userCount, clock, *block)) return false;
  enterStep(2990);
  return true;
}

void printRecordSheetByTemplates(const UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  enterStep(sheet::headingStep);
  const host::Date today = clock.today();
  writeSheetLines({record, values, recordNumber, userCount}, title, today, channel);
  enterStep(2990);
}

}  // namespace kestrane
