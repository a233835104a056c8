#pragma once
// The users and the expected sheet shared by the listing tests.

#include <string>
#include <vector>

#include "boardkit/record_encoder.h"

namespace kestrane::e2e {

// A user with a value in every slot.
UserFields alice();

// The 22 box lines of alice's sheet as record `recordNumber` of `userCount`, in UTF-8.
std::vector<std::string> aliceBoxLines(int userCount = 3, int recordNumber = 1);

// The heading line of every sheet, for today.
std::string sheetHeading();

// alice's whole sheet as the file holds it (code page 437, CR LF).
std::string aliceSheetInFile(int userCount = 3, int recordNumber = 1);

// A line of a sheet file as its lines (split at CR LF).
std::vector<std::string> splitLines(const std::string& bytes);

}  // namespace kestrane::e2e
