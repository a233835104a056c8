#include "sheet/record_sheet.h"

#include <cstdint>

#include <optional>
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

// One slot of a template line, in the slot's form. A value that can fail is
// made only when its slot is reached, so a bad one fails with the line
// written up to that slot.
void fillSlot(TemplateFormatter& line, const sheet::SlotFill& fill, const SheetInputs& in, LineMark mark) {
  switch (fill.form) {
    case Form::text:
      line.putText(sheet::textOf(fill.value, in), mark);
      return;
    case Form::number:
      line.putNumber(sheet::numberOf(fill.value, in), mark);
      return;
    case Form::byteOfCode: {
      const std::int16_t code = toInt16(sheet::numberOf(fill.value, in));
      if (code < 0 || code > 255) raiseError(error::illegalFunctionCall);
      const char byte = static_cast<char>(static_cast<unsigned char>(code));
      line.putText(std::string_view(&byte, 1), mark);
      return;
    }
    case Form::kilobytes:
      line.putInt32(toInt32(sheet::numberOf(fill.value, in)) / 1024, mark);
      return;
  }
}

// Steps 2170 to 2390 through the template formatter and plain printing,
// piece by piece, with the date read at step 2170.
void writeSheetLines(const SheetInputs& in, std::string_view title, const host::Date& today, LineSink& channel) {
  using enum LineMark;
  const std::vector<TemplateLayout>& layouts = sheetLayouts();
  for (std::size_t l = 0; l < sheet::sheetLineCount; ++l) {
    const SheetLine& line = sheetLines[l];
    enterStep(line.label);
    switch (line.kind) {
      case SheetLine::Kind::heading: {
        char date[dateTextLength];
        writeDate(date, today.month, today.day, today.year);
        printText(channel, "     ", more);
        printText(channel, title, more);
        printText(channel, "     ", more);
        printText(channel, std::string_view(date, sizeof date), endsLine);
        break;
      }
      case SheetLine::Kind::plain:
        printText(channel, line.text, endsLine);
        break;
      case SheetLine::Kind::templated: {
        TemplateFormatter formatter(channel, layouts[l]);
        for (std::size_t s = 0; s < line.fillCount; ++s) {
          fillSlot(formatter, line.fills[s], in, s + 1 == line.fillCount ? endsLine : more);
        }
        break;
      }
    }
  }
}

// The compiled lines for the title, made once and again only for another title.
const CompiledSheet& compiledSheet(std::string_view title) {
  static std::optional<CompiledSheet> compiled;
  if (!compiled || compiled->title() != title) compiled.emplace(title);
  return *compiled;
}

}  // namespace

void printRecordSheet(const UserRecord& record, float recordNumber, float userCount, std::string_view title,
                      LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  if (BlockBuffer* block = channel.blockBuffer()) {
    host::Date today{};
    if (!compiledSheet(title).write(record, values, recordNumber, userCount, clock, today, *block)) {
      // A value the compiled lines do not lay out: the formatter writes the
      // sheet, with the date the compiled lines read at step 2170.
      writeSheetLines({record, values, recordNumber, userCount}, title, today, channel);
    }
  } else {
    enterStep(2170);
    writeSheetLines({record, values, recordNumber, userCount}, title, clock.today(), channel);
  }
  enterStep(2990);
}

void printRecordSheetByTemplates(const UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  enterStep(2170);
  const host::Date today = clock.today();
  writeSheetLines({record, values, recordNumber, userCount}, title, today, channel);
  enterStep(2990);
}

}  // namespace kestrane
