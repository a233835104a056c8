#pragma once
// The users and the expected sheet shared by the listing tests.

#include <string>
#include <vector>

#include "boardkit/record_encoder.h"
#include "boardkit/sample_user.h"

namespace kestrane::e2e {

// alice, the tests' one sample user, with a value in every slot.
using boardkit::alice;

// The 22 box lines of alice's sheet as record `recordNumber` of `userCount`, in UTF-8.
std::vector<std::string> aliceBoxLines(int userCount = 3, int recordNumber = 1);

// The heading line of every sheet, for today.
std::string sheetHeading();

// alice's whole sheet as the file holds it (code page 437, CR LF).
std::string aliceSheetInFile(int userCount = 3, int recordNumber = 1);

// The bytes of a sheet file split into lines at each CR LF; a last piece
// without one is a line too.
std::vector<std::string> splitLines(const std::string& bytes);

}  // namespace kestrane::e2e
