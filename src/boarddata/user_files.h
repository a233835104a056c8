#pragma once
// USERS.DAT and USERS.SUP (steps 1000 to 1040).

#include <cstdint>
#include <memory>
#include <string_view>

#include "boarddata/board_file.h"
#include "boarddata/board_counts.h"

namespace kestrane::boarddata {

// Step 1000: USERS.DAT as a BoardFile of 256-byte records.
std::unique_ptr<BoardFile> openUsersFile(host::FileSystem& files, std::string_view dataDirectory);

// Step 1030: supplementLength brought to a 16-bit record length (6 above
// 32767, 5 for 0 after the full form and before anything is opened), then
// USERS.SUP opened with it.
std::unique_ptr<BoardFile> openSupplementFile(host::FileSystem& files, std::string_view dataDirectory,
                                              float supplementLength);

// Step 1040: the two parts of a supplementary record laid over its buffer,
// their lengths converted to 16-bit integers; nothing reads them, so only the
// conversions' check remains (6 for a length above 32767, which cannot happen
// once step 1030 has succeeded).
void checkSupplementLayout(const BoardCounts& counts);

}  // namespace kestrane::boarddata
