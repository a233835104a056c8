#pragma once
// The input the record sheet's differential fuzz targets share: a header of
// `HeaderLength` bytes, then up to three 256-byte USERS.DAT records (missing
// bytes count as 0; at least one record is listed). In each header:
//   0      number of records (1 + byte % 3)
//   1-2    bytes in the channel before the first sheet (0..1023)
//   3      bit 0 a capacity, bit 2 old contents (the other bits are the
//          target's)
//   4-5    the capacity: whole blocks (byte 4 % 16) and a part (byte 5 * 2)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "boarddata/user_record.h"
#include "testkit/sheet_differential.h"

template <std::size_t HeaderLength>
class SheetCaseInput {
 public:
  using RecordBytes = std::array<std::uint8_t, kestrane::boarddata::userRecordLength>;
  static constexpr std::size_t maxRecords = 3;

  SheetCaseInput(const std::uint8_t* data, std::size_t size) {
    std::memcpy(input_.data(), data, std::min(size, input_.size()));
  }

  const std::uint8_t* header() const { return input_.data(); }
  std::size_t records() const { return 1 + input_[0] % maxRecords; }

  RecordBytes recordBytes(std::size_t i) const {
    RecordBytes bytes;
    std::memcpy(bytes.data(), input_.data() + HeaderLength + i * bytes.size(), bytes.size());
    return bytes;
  }
  kestrane::boarddata::UserRecord decodedRecord(std::size_t i) const {
    const RecordBytes bytes = recordBytes(i);
    kestrane::boarddata::UserRecord record;
    kestrane::boarddata::decodeUserRecord(std::span<const std::uint8_t, kestrane::boarddata::userRecordLength>(bytes),
                                          record);
    return record;
  }

  // What bytes 1 to 5 ask of the channel and the disk.
  void setChannel(kestrane::testkit::SheetCase& c) const {
    const std::uint8_t* h = header();
    c.leadBytes = (h[1] | (h[2] << 8)) % 1024;
    if (h[3] & 1) c.capacity = (h[4] % 16) * 512 + h[5] * 2;
    if (h[3] & 4) c.oldContents = std::string(1000, 'o');
  }

 private:
  std::array<std::uint8_t, HeaderLength + maxRecords * kestrane::boarddata::userRecordLength> input_{};
};
