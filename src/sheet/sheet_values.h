#pragma once
// Steps 1999 to 2160 of the record sheet: the code texts, the flag marks and
// the archiver marks of one decoded record, made before anything of the
// sheet is written. A value the sheet does not accept raises with its step's
// label.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "boarddata/user_record.h"
#include "sheet/sheet_rules.h"

namespace kestrane::sheet {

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

// The code texts (steps 2000 to 2050) and the flag marks (2060 to 2110):
// each step, the text it makes and the field of the record it is made from.
struct CodedText {
  std::uint16_t step;
  std::string_view SheetValues::*text;
  float boarddata::UserRecord::*code;
  CodeTable table;
};
struct FlagMark {
  std::uint16_t step;
  std::string_view SheetValues::*mark;
  float boarddata::UserRecord::*flag;
};

inline constexpr CodeTable noYes{"No", "Yes", unknownCode};
inline constexpr CodeTable expertModes{"Novice", "Expert", "Super"};
inline constexpr CodeTable chatStates{"Available", "Unavailabl", unknownCode};
inline constexpr CodeTable editors{"None", "Line", "Full"};
inline constexpr CodeTable yesNo{"Yes", "No", unknownCode};

inline constexpr CodedText codedTexts[] = {
    {2000, &SheetValues::lockedOut, &boarddata::UserRecord::lockedOut, noYes},
    {2010, &SheetValues::deleted, &boarddata::UserRecord::deleted, noYes},
    {2020, &SheetValues::expertMode, &boarddata::UserRecord::expertMode, expertModes},
    {2030, &SheetValues::chatStatus, &boarddata::UserRecord::chatStatus, chatStates},
    {2040, &SheetValues::editor, &boarddata::UserRecord::editor, editors},
    {2050, &SheetValues::checkMsgs, &boarddata::UserRecord::checkMsgs, yesNo},
};

inline constexpr FlagMark flagMarks[] = {
    {2060, &SheetValues::logonScreen, &boarddata::UserRecord::logonScreen},
    {2070, &SheetValues::goodbyeScreen, &boarddata::UserRecord::goodbyeScreen},
    {2080, &SheetValues::bulletins, &boarddata::UserRecord::bulletins},
    {2090, &SheetValues::newFiles, &boarddata::UserRecord::newFiles},
    {2100, &SheetValues::newsletter, &boarddata::UserRecord::newsletter},
    {2110, &SheetValues::netStatus, &boarddata::UserRecord::netStatus},
};

// The step that begins the sheet's operation, and the one that returns from
// it to the record loop.
inline constexpr std::uint16_t sheetBeginStep = 1999;
inline constexpr std::uint16_t sheetReturnStep = 2990;

// Enters each step in turn, from 1999, and fills `values`.
void prepareSheetValues(const boarddata::UserRecord& record, SheetValues& values);

}  // namespace kestrane::sheet
