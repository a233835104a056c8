#include "sheet/sheet_values.h"

#include <cstdint>

#include "base/failure.h"
#include "base/single_precision.h"

namespace kestrane {

namespace {

// The piece of length 1 of " X" at position flag + 1: a blank for 0, "X" for
// 1, empty past the end of the text.
std::string_view flagMark(float flag) {
  constexpr std::string_view marks = flagMarkText;
  // The flags of nearly every record.
  if (flag == 0.0f) return marks.substr(0, 1);
  if (flag == 1.0f) return marks.substr(1, 1);
  const std::int16_t position = toInt16(flag + 1.0f);
  if (position < 1) raiseError(error::illegalFunctionCall);
  if (static_cast<std::size_t>(position) > marks.size()) return {};
  return marks.substr(static_cast<std::size_t>(position) - 1, 1);
}

}  // namespace

void prepareSheetValues(const UserRecord& record, SheetValues& values) {
  enterStep(1999);

  for (const CodedText& coded : codedTexts) {
    enterStep(coded.step);
    values.*coded.text = codeText(record.*coded.code, coded.table);
  }
  for (const FlagMark& flag : flagMarks) {
    enterStep(flag.step);
    values.*flag.mark = flagMark(record.*flag.flag);
  }

  enterStep(2120);
  for (char& mark : values.archiverText) mark = ' ';
  enterStep(2130);
  const std::int16_t archiverPosition = toInt16(record.archiver + 1.0f);
  if (archiverPosition < 1 || archiverPosition > 5) raiseError(error::illegalFunctionCall);
  values.archiverText[archiverPosition - 1] = 'X';
  enterStep(2140);
  int i = 1;
  do {
    enterStep(2150);
    values.archiverMark[i - 1] = std::string_view(&values.archiverText[i - 1], 1);
    enterStep(2160);
    ++i;
  } while (i <= 5);
}

}  // namespace kestrane
