#pragma once
// Steps 1999 to 2160 of the record sheet: the code texts, the flag marks and
// the archiver marks of one record, made before anything of the sheet is
// written. A value the sheet does not accept raises with its step's label.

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

// Enters each step in turn, from 1999, and fills `values`.
void prepareSheetValues(const UserRecord& record, SheetValues& values);

}  // namespace kestrane
