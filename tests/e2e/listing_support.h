#pragma once
// The users and the expected sheet shared by the listing tests.

#include <cstddef>
#include <string>
#include <vector>

#include "boardkit/record_encoder.h"
#include "boardkit/sample_user.h"
#include "e2e/board.h"

namespace kestrane::e2e {

// alice, the tests' one sample user, with a value in every slot.
using boardkit::alice;

// The 22 box lines of alice's sheet as record `recordNumber` of `userCount`, in UTF-8.
std::vector<std::string> aliceBoxLines(int userCount = 3, int recordNumber = 1);

// A board of 100 alices: its listing, some 170 KB, is more than a pipe holds.
Board manyAlices();

// The heading line of every sheet, for today.
std::string sheetHeading();

// alice's whole sheet as the file holds it (code page 437, CR LF).
std::string aliceSheetInFile(int userCount = 3, int recordNumber = 1);

// The geometry of a listing in KESTRANE.TXT: a sheet is its heading line (33
// characters) and 22 box lines (75), each with CR LF; each sheet is followed
// by the form-feed line (12, CR, LF).
inline constexpr std::size_t sheetBytesInFile = 35 + 22 * 77;
inline constexpr std::size_t recordBytesInFile = sheetBytesInFile + 3;

// The step that writes byte `offset` (from 0) of a listing: the heading
// 2170, box line k 2180 + 10 k, the form-feed line 1485.
int stepWritingByte(std::size_t offset);

// The whole listing of `userCount` alices as the file holds it: each sheet
// followed by its form-feed line.
std::string aliceListingInFile(int userCount);

// The bytes of a sheet file split into lines at each CR LF; a last piece
// without one is a line too.
std::vector<std::string> splitLines(const std::string& bytes);

}  // namespace kestrane::e2e
