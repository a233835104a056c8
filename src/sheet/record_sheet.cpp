#include "sheet/record_sheet.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/decimal.h"
#include "base/failure.h"
#include "console/plain_print.h"
#include "sheet/compiled_sheet.h"
#include "sheet/sheet_lines.h"
#include "sheet/sheet_rules.h"
#include "sheet/sheet_sources.h"
#include "sheet/sheet_values.h"
#include "sheet/sheet_walk.h"
#include "sheet/template_formatter.h"

namespace kestrane::sheet {

namespace {

// The template lines with their slots found, once for the whole run: the
// sheet of every record walks these slots instead of searching each line's
// bytes for them again. One for every line of the sheet, in its order (the
// heading's and the borders' hold no slot and are never used).
const std::vector<TemplateLayout>& sheetLayouts() {
  static const std::vector<TemplateLayout> layouts = [] {
    std::vector<TemplateLayout> made;
    made.reserve(sheetLineCount);
    for (const SheetLine& line : sheetLines) made.emplace_back(line.text);
    return made;
  }();
  return layouts;
}

// The writer of the sheet's walk that writes each line under its step label
// the moment its pieces are known: the heading and the borders by plain
// printing, the template lines through the template formatter. A value that
// fails raises under the label of its line, with the line written up to its
// slot.
class PieceWriter {
 public:
  PieceWriter(console::LineSink& channel, std::string_view title, host::Clock& clock)
      : channel_(channel), title_(title), clock_(clock), layouts_(sheetLayouts()) {}

  template <std::size_t L>
  bool heading() {
    base::enterStep(sheetLines[L].label);
    const host::Date today = clock_.today();
    char date[base::dateTextLength];
    base::writeDate(date, today.month, today.day, today.year);
    const auto pieces = headingPieces(title_, std::string_view(date, sizeof date));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      console::printText(channel_, pieces[i],
                         i + 1 == pieces.size() ? console::LineMark::endsLine : console::LineMark::more);
    }
    return true;
  }

  template <std::size_t L>
  bool plain() {
    base::enterStep(sheetLines[L].label);
    console::printText(channel_, sheetLines[L].text, console::LineMark::endsLine);
    return true;
  }

  template <std::size_t L>
  void beginLine() {
    base::enterStep(sheetLines[L].label);
    formatter_.emplace(channel_, layouts_[L]);
  }

  template <std::size_t L, std::size_t S>
  bool putText(std::string_view text) {
    formatter_->putText(text, markOf<L, S>());
    return true;
  }
  template <std::size_t L, std::size_t S>
  bool putNumber(float value) {
    formatter_->putNumber(value, markOf<L, S>());
    return true;
  }
  template <std::size_t L, std::size_t S>
  bool putInt32(std::int32_t value) {
    formatter_->putInt32(value, markOf<L, S>());
    return true;
  }

  [[noreturn]] bool refuse(base::ErrorCode code) { base::raiseError(code); }

 private:
  // The last slot of a line ends it.
  template <std::size_t L, std::size_t S>
  static constexpr console::LineMark markOf() {
    return S + 1 == sheetLines[L].fillCount ? console::LineMark::endsLine : console::LineMark::more;
  }

  console::LineSink& channel_;
  std::string_view title_;
  host::Clock& clock_;
  const std::vector<TemplateLayout>& layouts_;
  std::optional<TemplateFormatter> formatter_;
};

// Steps 2170 to 2390 through the template formatter and plain printing,
// piece by piece, with the date read at step 2170.
void writePieces(const DecodedSource& source, std::string_view title, console::LineSink& channel, host::Clock& clock) {
  PieceWriter writer(channel, title, clock);
  walkSheet(writer, source);
}

}  // namespace

void printRecordSheet(std::span<const std::uint8_t, boarddata::userRecordLength> bytes, boarddata::UserRecord& decoded,
                      float recordNumber, float userCount, CompiledSheet& sheet, console::LineSink& channel,
                      host::Clock& clock) {
  if (console::BlockBuffer* block = channel.blockBuffer();
      block != nullptr && sheet.layOut(RecordBytesSource(bytes, {recordNumber, userCount}), clock, *block)) {
    base::enterStep(sheetReturnStep);
    return;
  }
  boarddata::decodeUserRecord(bytes, decoded, boarddata::DecodedFields::shownOnSheet);
  printRecordSheet(decoded, recordNumber, userCount, sheet, channel, clock);
}

void printRecordSheet(const boarddata::UserRecord& record, float recordNumber, float userCount, CompiledSheet& sheet,
                      console::LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  const DecodedSource source(record, values, {recordNumber, userCount});
  console::BlockBuffer* const block = channel.blockBuffer();
  if (block == nullptr || !sheet.layOut(source, clock, *block)) writePieces(source, sheet.title(), channel, clock);
  base::enterStep(sheetReturnStep);
}

void printRecordSheetByTemplates(const boarddata::UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, console::LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  writePieces(DecodedSource(record, values, {recordNumber, userCount}), title, channel, clock);
  base::enterStep(sheetReturnStep);
}

}  // namespace kestrane::sheet
