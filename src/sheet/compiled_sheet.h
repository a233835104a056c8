#pragma once
// The writer that lays a record sheet out straight into the block of the
// text file, from the sheet's lines compiled once.
//
// The 22 lines below the heading are compiled from the sheet's table
// (sheet_lines.h) when the program is built: one image of their bytes as
// they stand when every value fits its slot (the slots blank, every line
// ended by CR LF), and the place, width and kind of every slot in it. The
// heading, which holds the title, is made when the sheet is compiled for
// that title. A sheet is laid out behind the bytes the block holds by
// walking the table (sheet_walk.h): each line is copied from the image when
// the walk reaches it and each value written into its slot; a number too
// wide for its slot is put in its "%" form, the rest of its line copied
// again behind it, and every line after it is copied that much further on.
// The heading goes in front of the lines once they are laid out. The
// run goes to the block with the label of each line's first byte, so a
// write-out that meets a full disk is reported under the step of the byte
// that met the full block, as when the template formatter writes the same
// sheet piece by piece.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_sink.h"
#include "host/clock.h"
#include "sheet/sheet_sources.h"

namespace kestrane::sheet {

class CompiledSheet {
 public:
  explicit CompiledSheet(std::string_view title);

  const std::string& title() const { return title_; }

  // The most bytes one sheet can take.
  std::size_t maxBytes() const { return maxBytes_; }

  // Steps 2170 to 2390 for the values of `source`: lays out the sheet in the
  // space behind the bytes the block holds, reads the date at step 2170 and
  // appends the sheet to those bytes. Returns false, having read and written
  // nothing, when the block has not that much space, a value fails at one
  // of the sheet's steps, or a number is not a whole number of magnitude
  // below 2^32 (values no record of the board's files holds): the sheet is
  // then the template formatter's to write. A write-out that fails raises as
  // the block does.
  bool layOut(const DecodedSource& source, host::Clock& clock, console::BlockBuffer& block);
  bool layOut(const RecordBytesSource& source, host::Clock& clock, console::BlockBuffer& block);

  static constexpr std::size_t lineCount = 23;
  using LineStarts = std::array<console::BlockBuffer::StepStart, lineCount>;

 private:
  template <typename Source>
  bool layOutFrom(const Source& source, host::Clock& clock, console::BlockBuffer& block);

  std::string title_;
  // Step 2170 and CR LF, with the date of the last sheet laid out (blank
  // before the first): the date is written into it only when it changes.
  std::string heading_;
  host::Date headingDate_{0, 0, 0};
  // The step of each line, and where it starts in the sheet laid out last:
  // the walk writes that as it lays the lines out.
  LineStarts lineStarts_{};
  std::size_t maxBytes_ = 0;
};

}  // namespace kestrane::sheet
