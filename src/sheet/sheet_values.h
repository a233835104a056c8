#pragma once
// Steps 1999 to 2160 of the record sheet: the code texts, the flag marks and
// the archiver marks of one record, made before anything of the sheet is
// written. A value the sheet does not accept raises with its step's label.

#include <cstdint>
#include <string_view>

#include "boarddata/user_record.h"

namespace kestrane {

struct SheetValues {
  // Code texts (steps 2000 to 2050).
  std::string_view lockedOut, deleted, expertMode, chatStatus, editor, checkMsgs;
  // Flag marks, each empty or one byte (steps 2060 to 2110).
  std::string_view logonScreen, goodbyeScreen, bulletins, newFiles, newsletter, netStatus;
  // The five-byte archiver text (steps 2120, 2130) and the five archiver
  // marks, one byte of it each (steps 2140 to 2160).
  char archiverText[5];
  std::string_view archiverMark[5];

  SheetValues() = default;
  // The marks point into the text of the same object.
  SheetValues(const SheetValues&) = delete;
  SheetValues& operator=(const SheetValues&) = delete;
};

// A code's text by the held value: 0, 1 and 2 have their own, any other
// value "???".
struct CodeTable {
  std::string_view zero, one, two;
};

// The code texts (steps 2000 to 2050) and the flag marks (2060 to 2110):
// each step, the text it makes and the field of the record it is made from.
struct CodedText {
  std::uint16_t step;
  std::string_view SheetValues::*text;
  float UserRecord::*code;
  CodeTable table;
};
struct FlagMark {
  std::uint16_t step;
  std::string_view SheetValues::*mark;
  float UserRecord::*flag;
};

inline constexpr CodeTable noYes{"No", "Yes", "???"};
inline constexpr CodeTable expertModes{"Novice", "Expert", "Super"};
inline constexpr CodeTable chatStates{"Available", "Unavailabl", "???"};
inline constexpr CodeTable editors{"None", "Line", "Full"};
inline constexpr CodeTable yesNo{"Yes", "No", "???"};

inline constexpr CodedText codedTexts[] = {
    {2000, &SheetValues::lockedOut, &UserRecord::lockedOut, noYes},
    {2010, &SheetValues::deleted, &UserRecord::deleted, noYes},
    {2020, &SheetValues::expertMode, &UserRecord::expertMode, expertModes},
    {2030, &SheetValues::chatStatus, &UserRecord::chatStatus, chatStates},
    {2040, &SheetValues::editor, &UserRecord::editor, editors},
    {2050, &SheetValues::checkMsgs, &UserRecord::checkMsgs, yesNo},
};

inline constexpr FlagMark flagMarks[] = {
    {2060, &SheetValues::logonScreen, &UserRecord::logonScreen},
    {2070, &SheetValues::goodbyeScreen, &UserRecord::goodbyeScreen},
    {2080, &SheetValues::bulletins, &UserRecord::bulletins},
    {2090, &SheetValues::newFiles, &UserRecord::newFiles},
    {2100, &SheetValues::newsletter, &UserRecord::newsletter},
    {2110, &SheetValues::netStatus, &UserRecord::netStatus},
};

// The text of a code, by exact equality of the held value.
constexpr std::string_view codeText(float code, const CodeTable& table) {
  if (code == 0.0f) return table.zero;
  if (code == 1.0f) return table.one;
  if (code == 2.0f) return table.two;
  return "???";
}

// The text the flag marks are pieces of: a blank for 0, "X" for 1.
inline constexpr std::string_view flagMarkText = " X";

// Enters each step in turn, from 1999, and fills `values`.
void prepareSheetValues(const UserRecord& record, SheetValues& values);

}  // namespace kestrane
