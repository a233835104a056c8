#pragma once
// The record sheet's lines compiled once into fixed bytes and slots, and a
// sheet laid out from them straight into the block of the text file.
//
// The 22 lines below the heading are compiled from the sheet's table
// (sheet_lines.h) when the program is built: one image of their bytes as
// they stand when every value fits its slot (the slots blank, every line
// ended by CR LF), and the place, width, kind and fill of every slot in it.
// The heading, which holds the title, is made when the sheet is compiled for
// that title. A sheet is laid out by copying the heading and the image and
// writing each value into its slot; a number too wide for its slot is then
// put in its "%" form, with everything behind the slot moved right. The run
// goes to the block with the label of each line's first byte, so a write-out
// that meets a full disk is reported under the step of the byte that met the
// full block, as when the template formatter writes the same sheet piece by
// piece.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "boarddata/user_record.h"
#include "console/line_sink.h"
#include "host/clock.h"
#include "sheet/sheet_values.h"

namespace kestrane {

class CompiledSheet {
 public:
  explicit CompiledSheet(std::string_view title);

  const std::string& title() const { return title_; }

  // The most bytes one sheet can take.
  std::size_t maxBytes() const { return maxBytes_; }

  // Steps 2170 to 2390 for a record whose values (steps 2000 to 2160) are
  // made: reads the date at step 2170, lays out the sheet in the space behind
  // the bytes the block holds and appends it to them. Returns false, having
  // written nothing, when the block has not that much space or a value is one
  // the compiled lines do not lay out: a number that is not a whole number of
  // magnitude below 2^32, a protocol code that is not a whole number from 0
  // to 255, a K D/L Today byte count that is not a whole 32-bit value (the
  // ways a sheet fails, and values no record of the board's files holds). The
  // caller then writes the sheet with the template formatter, with the date
  // left in `date`. A write-out that fails raises as the block does.
  bool write(const UserRecord& record, const SheetValues& values, float recordNumber, float userCount,
             host::Clock& clock, host::Date& date, BlockBuffer& block) const;

  // The same for a record straight from its bytes, as decoding and steps
  // 2000 to 2160 would fill the slots, reading the date at step 2170 once
  // the sheet is laid out. Returns false, having read and written nothing,
  // when the block has not the space or a value is one those steps check
  // (a flag or archiver code out of the usual, a protocol code outside 0 to
  // 255, a K D/L Today byte count that rounds to 2^31): the record then
  // goes the whole way. No value that decodes fails before the sheet.
  bool writeFromRecordBytes(std::span<const std::uint8_t, userRecordLength> bytes, float recordNumber, float userCount,
                            host::Clock& clock, BlockBuffer& block);

  static constexpr std::size_t sheetLines = 23;

 private:
  std::string title_;
  // Step 2170 and CR LF, with the date of the last sheet laid out from a
  // record's bytes (blank before the first): the date is written into it
  // only when it changes.
  std::string heading_;
  host::Date headingDate_{0, 0, 0};
  // Where each line starts when every number fits its slot.
  std::array<BlockBuffer::StepStart, sheetLines> lineStarts_{};
  std::size_t maxBytes_ = 0;
  // The size of the image of the 22 lines, held here so that it is copied by
  // the library's copy (wide moves) rather than an inlined run of narrow ones.
  std::size_t bodySize_ = 0;
};

}  // namespace kestrane
