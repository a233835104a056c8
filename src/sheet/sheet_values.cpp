/*
 * Fills the texts of one record in step order. Each step is entered before its rule runs, so a
 * raise carries that step's label and leaves the members of later steps unfilled.
 */
#include "sheet/sheet_values.h"

#include <cstdint>

#include "base/failure.h"

namespace kestrane::sheet {

void prepareSheetValues(const boarddata::UserRecord& record, SheetValues& values) {
  base::enterStep(sheetBeginStep);

  for (const CodedText& coded : codedTexts) {
    base::enterStep(coded.step);
    values.*coded.text = codeText(record.*coded.code, coded.table);
  }
  for (const FlagMark& flag : flagMarks) {
    base::enterStep(flag.step);
    values.*flag.mark = flagMark(record.*flag.flag).orRaise();
  }

  base::enterStep(2120);
  for (char& mark : values.archiverText) mark = ' ';
  base::enterStep(2130);
  const int archiver = archiverPosition(record.archiver).orRaise();
  // A position outside 1 to 5 has already raised, so the index stays within 0 to 4: archiver 2
  // gives position 3, index 2.
  values.archiverText[archiver - 1] = 'X';
  base::enterStep(2140);
  int i = 1;
  do {
    base::enterStep(2150);
    values.archiverMark[i - 1] = std::string_view(&values.archiverText[i - 1], 1);
    base::enterStep(2160);
    ++i;
  } while (i <= 5);
}

}  // namespace kestrane::sheet
