// Fuzzes the output channel's write-behind (full blocks of an ordinary
// KESTRANE.TXT handed to the file system together, committed before every
// wait and before the trap's message) against write-outs of single blocks,
// over the record sheets of the real channel on the fake file system
// (testkit/sheet_differential.h): the same file at every wait and at the
// end, the same failures in the same order.
//
// Input: a 16-byte header, then up to three 256-byte USERS.DAT records
// (missing bytes count as 0; at least one record is listed).
//   0-5    as in every sheet fuzz target's input (sheet_case_input.h): the
//          number of records, the bytes before the first sheet, the disk
//          (byte 3: bit 0 a capacity, bit 1 a bad place for writes, bit 2
//          old contents, bit 3 the cut refused, bit 4 a failure after a
//          sheet, bit 5 the listing ends after a sheet)
//   6-7    the bad place: whole blocks (byte 6 % 16) and a part (byte 7 * 2)
//   8      its fault (% 8; 0 a plain short count); bit 3 the bytes before the
//          place are stored; bit 4 it strikes once (a short count inside a
//          block only: the disk answers by place)
//   9      the waits: bit i, a wait after sheet i
//   10     the sheet the listing ends after (% 3)
//   11     the failure after a sheet: the sheet (% 3), bit 2 a read of
//          USERS.SUP instead of USERS.DAT, bits 3-4 its code
//   12     the cut's fault
//   13     bit 0: the records as their bytes (laid out straight from them)
//   14-15  unused

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/failure.h"
#include "sheet_case_input.h"
#include "testkit/sheet_differential.h"

namespace {

using kestrane::host::FileFault;
using kestrane::testkit::FakeFileSystem;
using kestrane::testkit::SheetCase;

constexpr FileFault faults[] = {FileFault::none,     FileFault::full,     FileFault::locked, FileFault::denied,
                                FileFault::readOnly, FileFault::notReady, FileFault::media,  FileFault::other};

constexpr kestrane::base::ErrorCode readCodes[] = {57, 62, 71, 72};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SheetCaseInput<16> input(data, size);
  const std::uint8_t* h = input.header();

  SheetCase c;
  // The records as their bytes, half the time, so that the sheets laid out
  // straight from them are written behind too.
  for (std::size_t i = 0; i < input.records(); ++i) {
    if (h[13] & 1) {
      c.recordBytes.push_back(input.recordBytes(i));
    } else {
      c.records.push_back(input.decodedRecord(i));
    }
  }
  input.setChannel(c);
  if (h[3] & 2) {
    const std::size_t place = (h[6] % 16) * 512 + h[7] * 2;
    const FileFault fault = faults[h[8] % 8];
    const bool storeBefore = (h[8] & 8) != 0;
    const bool once = (h[8] & 16) != 0 && fault == FileFault::none && storeBefore && place % 512 != 0;
    c.writeSpot = SheetCase::WriteSpot{place, fault, storeBefore, once ? 1 : -1};
  }
  if (h[3] & 8) c.fault = SheetCase::Fault{FakeFileSystem::Op::truncate, faults[1 + h[12] % 7], 0};
  if (h[3] & 16) {
    c.laterFailure = SheetCase::LaterFailure{h[11] % 3u, readCodes[(h[11] >> 3) % 4],
                                             static_cast<kestrane::base::StepLabel>((h[11] & 4) ? 1080 : 1070)};
  }
  if (h[3] & 32) c.endAfterSheet = h[10] % 3u;
  c.waitsAfterSheets = h[9];

  if (!kestrane::testkit::compareWriteBehind(c).empty()) std::abort();
  return 0;
}
