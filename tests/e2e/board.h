#pragma once
// Boards for the end-to-end tests, written with the record encoder.

#include <string>
#include <vector>

#include "boardkit/board_writing.h"

namespace kestrane::e2e {

struct Board {
  std::vector<UserFields> users;
  int fileAreas = 2;
  int conferences = 3;
  // USERS.SUP records written; -1 writes one per user.
  int supplementRecords = -1;
};

// Writes DIR/KESTRANE.CFG naming DIR/BOARD and the files of DIR/BOARD/MWORK.
void writeBoard(const std::string& directory, const Board& board);

// A plain user that every sheet accepts.
UserFields plainUser(const std::string& name);

// Code page 437 bytes of a line written with the box-drawing glyphs in UTF-8.
std::string cp437(const std::string& utf8);

// Today's date as the sheet heading shows it, MM-DD-YYYY.
std::string todayOnSheet();

}  // namespace kestrane::e2e
