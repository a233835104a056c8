// Fuzzes the record sheet laid out from its compiled lines against the sheet
// the template formatter writes piece by piece, over the real output channel
// to KESTRANE.TXT on the fake file system (testkit/sheet_differential.h):
// the same file-system calls under the same step labels, the same failures,
// the same file, byte for byte; and, where no field was replaced, the sheets
// laid out straight from the records' bytes against the records decoded.
//
// Input: a 32-byte header, then up to three 256-byte USERS.DAT records
// (missing bytes count as 0; at least one record is listed).
//   0-5    as in every sheet fuzz target's input (sheet_case_input.h): the
//          number of records, the bytes before the first sheet, the disk
//          (byte 3: bit 0 a capacity, bit 1 a fault, bit 2 old contents)
//   6      the fault: bit 0 on the cut instead of a write-out; the rest the kind
//   7      the fault strikes after that many calls (% 16)
//   8-11   the user count, 12-15 the first record number (whole numbers below
//          2^24, as the record loop holds them; bit 7 of byte 3 takes both as
//          raw single-precision bits instead)
//   16-18  the date
//   19     a number field of the first record to replace (% 32; 27 or more:
//          none), 20-23 its raw single-precision bits
//   24     the title: 0 the program's, otherwise that many "T"s times 17
//   25-31  unused

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boarddata/user_record.h"
#include "sheet/record_sheet.h"
#include "sheet_case_input.h"
#include "testkit/sheet_differential.h"

namespace {

using kestrane::boarddata::numberFields;
using kestrane::testkit::FakeFileSystem;
using kestrane::testkit::SheetCase;

std::uint32_t littleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float rawFloat(const std::uint8_t* p) {
  const std::uint32_t bits = littleEndian32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr kestrane::host::FileFault faults[] = {
    kestrane::host::FileFault::full,     kestrane::host::FileFault::locked, kestrane::host::FileFault::denied,
    kestrane::host::FileFault::readOnly, kestrane::host::FileFault::notReady, kestrane::host::FileFault::media,
    kestrane::host::FileFault::other,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SheetCaseInput<32> input(data, size);
  const std::uint8_t* h = input.header();

  SheetCase c;
  const std::size_t records = input.records();
  for (std::size_t i = 0; i < records; ++i) c.records.push_back(input.decodedRecord(i));
  input.setChannel(c);
  if (h[3] & 2) {
    c.fault = SheetCase::Fault{(h[6] & 1) ? FakeFileSystem::Op::truncate : FakeFileSystem::Op::write,
                               faults[(h[6] >> 1) % std::size(faults)], h[7] % 16};
  }
  if (h[3] & 0x80) {
    c.userCount = rawFloat(h + 8);
    c.firstRecordNumber = rawFloat(h + 12);
  } else {
    c.userCount = static_cast<float>(1 + littleEndian32(h + 8) % 16777215);
    c.firstRecordNumber = static_cast<float>(1 + littleEndian32(h + 12) % static_cast<std::uint32_t>(c.userCount));
  }
  c.date = {1980 + h[16] % 120, 1 + h[17] % 12, 1 + h[18] % 31};
  if (h[19] % 32 < std::size(numberFields)) c.records.front().*numberFields[h[19] % 32].field = rawFloat(h + 20);
  if (h[24] != 0) c.title = std::string(h[24] * 17u, 'T');

  if (!kestrane::testkit::compareSheetWays(c).empty()) std::abort();
  // The same records as their bytes, laid out straight from them where they
  // can be, unless a field was given a value no record's bytes hold.
  if (h[19] % 32 >= std::size(numberFields)) {
    for (std::size_t i = 0; i < records; ++i) c.recordBytes.push_back(input.recordBytes(i));
    if (!kestrane::testkit::compareSheetWays(c).empty()) std::abort();
  }
  return 0;
}
