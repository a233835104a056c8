#include "sheet/sheet_values.h"

#include <cstdint>

#include "base/failure.h"
#include "base/single_precision.h"

namespace kestrane {

namespace {

struct CodeTable {
  std::string_view zero, one, two;
};

constexpr CodeTable noYes{"No", "Yes", "???"};
constexpr CodeTable expertModes{"Novice", "Expert", "Super"};
constexpr CodeTable chatStates{"Available", "Unavailabl", "???"};
constexpr CodeTable editors{"None", "Line", "Full"};
constexpr CodeTable yesNo{"Yes", "No", "???"};

// The text of a code, by exact equality of the held value.
std::string_view codeText(float code, const CodeTable& table) {
  if (code == 0.0f) return table.zero;
  if (code == 1.0f) return table.one;
  if (code == 2.0f) return table.two;
  return "???";
}

// The piece of length 1 of " X" at position flag + 1: a blank for 0, "X" for
// 1, empty past the end of the text.
std::string_view flagMark(float flag) {
  constexpr std::string_view marks = " X";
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

  enterStep(2000);
  values.lockedOut = codeText(record.lockedOut, noYes);
  enterStep(2010);
  values.deleted = codeText(record.deleted, noYes);
  enterStep(2020);
  values.expertMode = codeText(record.expertMode, expertModes);
  enterStep(2030);
  values.chatStatus = codeText(record.chatStatus, chatStates);
  enterStep(2040);
  values.editor = codeText(record.editor, editors);
  enterStep(2050);
  values.checkMsgs = codeText(record.checkMsgs, yesNo);

  enterStep(2060);
  values.logonScreen = flagMark(record.logonScreen);
  enterStep(2070);
  values.goodbyeScreen = flagMark(record.goodbyeScreen);
  enterStep(2080);
  values.bulletins = flagMark(record.bulletins);
  enterStep(2090);
  values.newFiles = flagMark(record.newFiles);
  enterStep(2100);
  values.newsletter = flagMark(record.newsletter);
  enterStep(2110);
  values.netStatus = flagMark(record.netStatus);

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
