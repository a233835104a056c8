#pragma once
// The banner and the destination prompt as the operator sees them in the
// terminal, row by row.

#include <string>
#include <vector>

namespace kestrane::e2e {

// Rows 1 to 10: the banner.
inline const std::vector<std::string> bannerRows = {
    "             KESTRANE v1.2",
    "",
    " This program creates a formatted listing of the Quorvo 5.x  USERS.DAT  file.",
    "",
    " NOTE: KESTRANE.CFG MUST be in the current directory. This configuration file",
    "       consists of one line which denotes the Quorvo main directory. Example:",
    "",
    "                C:\\QUORVO",
    "",
    " Press [Esc] at any time during processing to abort the printout.",
};

// Row 13: the prompt, without the blank that follows it.
inline const std::string promptRow = " Output to [S]creen, [P]rinter, [F]ile or [Esc]?";

// The whole screen of 25 rows while the prompt waits and nothing was typed.
inline std::vector<std::string> promptScreen() {
  std::vector<std::string> rows = bannerRows;
  rows.insert(rows.end(), {"", "", promptRow});
  rows.resize(25);
  return rows;
}

// The screen shows `wanted`, row by row (rows past its end not looked at).
inline bool showsRows(const std::vector<std::string>& rows, const std::vector<std::string>& wanted) {
  if (rows.size() < wanted.size()) return false;
  for (std::size_t r = 0; r < wanted.size(); ++r) {
    if (rows[r] != wanted[r]) return false;
  }
  return true;
}

}  // namespace kestrane::e2e
