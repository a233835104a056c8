/*
 * Lays one user out as a fixed 256-byte record, with numbers stored low byte first whatever the
 * host's byte order. The text, number and tail writes cover offsets 0 to 255 without gap or
 * overlap, so widening one field means moving all those behind it.
 */
#include "boardkit/record_encoder.h"

#include <algorithm>
#include <cstring>

namespace kestrane {

namespace {

using Record = std::array<std::uint8_t, 256>;

// Stores neither a length nor a terminator: a text that fills its width gets no pad byte, while
// "PW" in 16 bytes is followed by 14. The caller must keep offset + width within the record, as
// nothing here checks it.
void putText(Record& record, std::size_t offset, std::size_t width, const std::string& text, std::uint8_t pad) {
  std::size_t length = std::min(width, text.size());
  std::memcpy(record.data() + offset, text.data(), length);
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(offset + length),
            record.begin() + static_cast<std::ptrdiff_t>(offset + width), pad);
}

// Goes through the unsigned type so that the shift brings in no sign bits: -2 becomes 0xFFFE and
// is stored as FE FF.
void putInt16(Record& record, std::size_t offset, std::int16_t value) {
  auto raw = static_cast<std::uint16_t>(value);
  record[offset] = static_cast<std::uint8_t>(raw & 0xFF);
  record[offset + 1] = static_cast<std::uint8_t>(raw >> 8);
}

void putInt32(Record& record, std::size_t offset, std::int32_t value) {
  auto raw = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>((raw >> (8 * i)) & 0xFF);
}

}  // namespace

Record encodeUserRecord(const UserFields& f) {
  Record r{};
  putText(r, 0, 31, f.name, f.pad);
  putText(r, 31, 16, f.pword, f.pad);
  putText(r, 47, 31, f.city, f.pad);
  putText(r, 78, 13, f.phone, f.pad);
  putText(r, 91, 9, f.dob, f.pad);
  putText(r, 100, 9, f.firstCall, f.pad);
  putText(r, 109, 15, f.lastCall, f.pad);
  putText(r, 124, 9, f.lastFileCheck, f.pad);
  putInt16(r, 133, f.security);
  putInt16(r, 135, f.numCallsTotal);
  putInt16(r, 137, f.timeLeftToday);
  putInt16(r, 139, f.lastMesgArea);
  putInt16(r, 141, f.lastFileArea);
  putInt16(r, 143, f.protocol);
  putInt16(r, 145, f.expertMode);
  putInt16(r, 147, f.lockedOut);
  putInt16(r, 149, f.deleted);
  putInt16(r, 151, f.numCallsToday);
  putInt16(r, 153, f.logonScreen);
  putInt16(r, 155, f.goodbyeScreen);
  putInt16(r, 157, f.bulletins);
  putInt16(r, 159, f.newFiles);
  putInt16(r, 161, f.newsletter);
  putInt16(r, 163, f.netStatus);
  putInt32(r, 165, f.filesUlTotal);
  putInt32(r, 169, f.filesDlTotal);
  putInt32(r, 173, f.kUlTotal);
  putInt32(r, 177, f.kDlTotal);
  putInt32(r, 181, f.messagesPosted);
  putInt16(r, 185, f.editor);
  putInt16(r, 187, f.chatStatus);
  putInt16(r, 189, f.checkMsgs);
  putText(r, 191, 9, f.subscriberTill, f.pad);
  putText(r, 200, 31, f.alias, f.pad);
  putInt16(r, 231, f.filesDlToday);
  putInt32(r, 233, f.bytesDlToday);
  putInt16(r, 237, f.archiver);
  // The 17 bytes of the tail end exactly at offset 255.
  std::copy(f.tail.begin(), f.tail.end(), r.begin() + 239);
  return r;
}

}  // namespace kestrane
