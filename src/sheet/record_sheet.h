#pragma once
// The record sheet: a heading line and a box of 22 lines for one user.

#include <cstdint>
#include <span>
#include <string_view>

#include "boarddata/user_record.h"
#include "console/line_sink.h"
#include "host/clock.h"
#include "sheet/compiled_sheet.h"

namespace kestrane {

// Steps 1999 to 2990: prepares the code texts and marks, then writes the 23
// lines of the sheet's table (sheet_lines.h) under the title of `sheet`, the
// lines compiled for it (a listing compiles them once for all its records).
// Raises with the label of the failing step. A channel that holds its bytes
// in blocks (the text file) gets the sheet laid out from the compiled lines;
// any other gets it piece by piece from the template formatter.
void printRecordSheet(const UserRecord& record, float recordNumber, float userCount, CompiledSheet& sheet,
                      LineSink& channel, host::Clock& clock);

// For a channel that holds its bytes in blocks: the sheet of a record
// straight from its USERS.DAT bytes, as decoding (steps 1090 to 1450) and
// printRecordSheet would write it, when none of its values is one that steps
// 2000 to 2160 check. Returns false, having read and written nothing,
// otherwise; the record is then decoded and printed the whole way.
bool printRecordSheetFromBytes(std::span<const std::uint8_t, userRecordLength> bytes, float recordNumber,
                               float userCount, CompiledSheet& sheet, LineSink& channel, host::Clock& clock);

// The same sheet always through the template formatter, piece by piece: the
// reference the compiled lines are held to.
void printRecordSheetByTemplates(const UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, LineSink& channel, host::Clock& clock);

}  // namespace kestrane
