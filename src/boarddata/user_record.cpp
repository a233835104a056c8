#include "boarddata/user_record.h"

#include <bit>
#include <cstring>

#include "base/failure.h"
#include "base/short_copy.h"
#include "base/single_precision.h"

namespace kestrane {

namespace {

// The top bit of each of the eight bytes of `word` that lies in 0x21..0x7E:
// for each byte b, the top bit of (254 - (b & 0x7F)) says (b & 0x7F) < 0x7F,
// that of ~b says b < 0x80, that of ((b & 0x7F) + 95) says (b & 0x7F) > 0x20;
// no byte's sum or difference reaches into its neighbour.
std::uint64_t printableBytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const std::uint64_t low = word & (ones * 0x7F);
  return (ones * 254 - low) & ~word & (low + ones * 95) & (ones * 0x80);
}

std::uint64_t loadLittleEndian(const char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// One past the last byte marked in `mask` (a top bit per byte, byte 0 lowest).
std::size_t pastLastMarked(std::uint64_t mask) noexcept {
  return static_cast<std::size_t>(63 - std::countl_zero(mask)) / 8 + 1;
}

}  // namespace

std::string_view trimText(std::string_view text) noexcept {
  const char* const bytes = text.data();
  std::size_t length = text.size();
  // Eight bytes at a time from the end while none of them stays; in the
  // first eight that hold one, the last such byte ends the text.
  while (length >= 8) {
    if (const std::uint64_t kept = printableBytes(loadLittleEndian(bytes + length - 8)); kept != 0) {
      return text.substr(0, length - 8 + pastLastMarked(kept));
    }
    length -= 8;
  }
  if (length == 0) return {};
  if (text.size() >= 8) {
    // The first bytes, read with the ones behind them, which are cut already.
    const std::uint64_t kept = printableBytes(loadLittleEndian(bytes)) & ((std::uint64_t{1} << (8 * length)) - 1);
    return text.substr(0, kept != 0 ? pastLastMarked(kept) : 0);
  }
  while (length > 0) {
    auto last = static_cast<unsigned char>(bytes[length - 1]);
    if (last >= 0x21 && last <= 0x7E) break;
    --length;
  }
  return text.substr(0, length);
}

namespace {

using RecordBytes = std::span<const std::uint8_t, userRecordLength>;

// A text field: copied out of the record and cut by the trim steps.
void decodeText(RecordBytes bytes, StepLabel step, std::size_t offset, std::size_t width, std::string& field) {
  enterStep(step);
  std::string_view raw(reinterpret_cast<const char*>(bytes.data() + offset), width);
  enterStep(200);  // the trim steps
  const std::string_view kept = trimText(raw);
  // The string keeps its storage from record to record: its length is set
  // and the bytes (at most 31) copied in, with none of assign's checks for a
  // source inside the string itself.
  field.resize(kept.size());
  copyShort(field.data(), kept.data(), kept.size());
}

void decodeInt16(RecordBytes bytes, StepLabel step, std::size_t offset, float& field) {
  enterStep(step);
  auto value = static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  field = static_cast<float>(value);  // exact
}

void decodeInt32(RecordBytes bytes, StepLabel step, std::size_t offset, float& field) {
  enterStep(step);
  std::uint32_t raw = static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
                      (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
                      (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
  field = toSingle(static_cast<std::int32_t>(raw));
}

}  // namespace

void decodeUserRecord(RecordBytes bytes, UserRecord& r, DecodedFields fields) {
  decodeText(bytes, 1090, 0, 31, r.name);
  if (fields == DecodedFields::all) decodeText(bytes, 1100, 31, 16, r.pword);
  decodeText(bytes, 1110, 47, 31, r.city);
  decodeText(bytes, 1120, 78, 13, r.phone);
  decodeText(bytes, 1130, 91, 9, r.dob);
  decodeText(bytes, 1140, 100, 9, r.firstCall);
  decodeText(bytes, 1150, 109, 15, r.lastCall);
  decodeText(bytes, 1160, 124, 9, r.lastFileCheck);
  decodeInt16(bytes, 1170, 133, r.security);
  decodeInt16(bytes, 1180, 135, r.numCallsTotal);
  decodeInt16(bytes, 1190, 137, r.timeLeftToday);
  decodeInt16(bytes, 1200, 139, r.lastMesgArea);
  decodeInt16(bytes, 1210, 141, r.lastFileArea);
  decodeInt16(bytes, 1220, 143, r.protocol);
  decodeInt16(bytes, 1230, 145, r.expertMode);
  decodeInt16(bytes, 1240, 147, r.lockedOut);
  decodeInt16(bytes, 1250, 149, r.deleted);
  decodeInt16(bytes, 1260, 151, r.numCallsToday);
  decodeInt16(bytes, 1270, 153, r.logonScreen);
  decodeInt16(bytes, 1280, 155, r.goodbyeScreen);
  decodeInt16(bytes, 1290, 157, r.bulletins);
  decodeInt16(bytes, 1300, 159, r.newFiles);
  decodeInt16(bytes, 1310, 161, r.newsletter);
  decodeInt16(bytes, 1320, 163, r.netStatus);
  decodeInt32(bytes, 1330, 165, r.filesUlTotal);
  decodeInt32(bytes, 1340, 169, r.filesDlTotal);
  decodeInt32(bytes, 1350, 173, r.kUlTotal);
  decodeInt32(bytes, 1360, 177, r.kDlTotal);
  decodeInt32(bytes, 1370, 181, r.messagesPosted);
  decodeInt16(bytes, 1380, 185, r.editor);
  decodeInt16(bytes, 1390, 187, r.chatStatus);
  decodeInt16(bytes, 1400, 189, r.checkMsgs);
  decodeText(bytes, 1410, 191, 9, r.subscriberTill);
  decodeText(bytes, 1420, 200, 31, r.alias);
  decodeInt16(bytes, 1430, 231, r.filesDlToday);
  decodeInt32(bytes, 1440, 233, r.bytesDlToday);
  decodeInt16(bytes, 1450, 237, r.archiver);
}

}  // namespace kestrane
