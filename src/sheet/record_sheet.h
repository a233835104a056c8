#pragma once
// The record sheet: a heading line and a box of 22 lines for one user.

#include <cstdint>
#include <span>
#include <string_view>

#include "boarddata/user_record.h"
#include "console/line_sink.h"
#include "host/clock.h"
#include "sheet/compiled_sheet.h"

namespace kestrane::sheet {

// The sheet of the record whose USERS.DAT bytes are `bytes`, whatever the
// channel: as decoding the record (steps 1090 to 1450, into `decoded`) and
// steps 1999 to 2990 would write it, under the title of `sheet`, the lines
// compiled for it (a listing compiles them once for all its records).
// Raises with the label of the failing step.
//
// A channel that holds its bytes in blocks (the text file) gets the sheet
// laid out from the compiled lines, straight from the bytes; a record one of
// whose values fails at a step of the sheet, and any other channel, get it
// decoded and written by the template formatter, piece by piece.
void printRecordSheet(std::span<const std::uint8_t, boarddata::userRecordLength> bytes, boarddata::UserRecord& decoded,
                      float recordNumber, float userCount, CompiledSheet& sheet, console::LineSink& channel,
                      host::Clock& clock);

// The same for a decoded record: laid out from the compiled lines where the
// channel holds blocks and every value is one they lay out, written by the
// template formatter otherwise.
void printRecordSheet(const boarddata::UserRecord& record, float recordNumber, float userCount, CompiledSheet& sheet,
                      console::LineSink& channel, host::Clock& clock);

// The same sheet always through the template formatter, piece by piece: the
// reference every other way is held to.
void printRecordSheetByTemplates(const boarddata::UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, console::LineSink& channel, host::Clock& clock);

}  // namespace kestrane::sheet
