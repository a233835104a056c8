#include "sheet/sheet_values.h"

#include <cstdint>

#include "base/failure.h"

namespace kestrane::sheet {

void prepareSheetValues(const UserRecord& record, SheetValues& values) {
  enterStep(sheetBeginStep);

  for (const CodedText& coded : codedTexts) {
    enterStep(coded.step);
    values.*coded.text = codeText(record.*coded.code, coded.table);
  }
  for (const FlagMark& flag : flagMarks) {
    enterStep(flag.step);
    values.*flag.mark = flagMark(record.*flag.flag).orRaise();
  }

  enterStep(2120);
  for (char& mark : values.archiverText) mark = ' ';
  enterStep(2130);
  const int archiver = archiverPosition(record.archiver).orRaise();
  values.archiverText[archiver - 1] = 'X';
  enterStep(2140);
  int i = 1;
  do {
    enterStep(2150);
    values.archiverMark[i - 1] = std::string_view(&values.archiverText[i - 1], 1);
    enterStep(2160);
    ++i;
  } while (i <= 5);
}

}  // namespace kestrane::sheet
