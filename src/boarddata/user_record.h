#pragma once
// One USERS.DAT record decoded into typed fields: ten texts, cut of their
// trailing non-printing bytes, and twenty-seven numbers held in single
// precision.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/graphic_run.h"
#include "base/single_precision.h"

namespace kestrane::boarddata {

inline constexpr std::size_t userRecordLength = 256;

struct UserRecord {
  std::string name;
  std::string pword;
  std::string city;
  std::string phone;
  std::string dob;
  std::string firstCall;
  std::string lastCall;
  std::string lastFileCheck;
  float security = 0;
  float numCallsTotal = 0;
  float timeLeftToday = 0;
  float lastMesgArea = 0;
  float lastFileArea = 0;
  float protocol = 0;
  float expertMode = 0;
  float lockedOut = 0;
  float deleted = 0;
  float numCallsToday = 0;
  float logonScreen = 0;
  float goodbyeScreen = 0;
  float bulletins = 0;
  float newFiles = 0;
  float newsletter = 0;
  float netStatus = 0;
  float filesUlTotal = 0;
  float filesDlTotal = 0;
  float kUlTotal = 0;
  float kDlTotal = 0;
  float messagesPosted = 0;
  float editor = 0;
  float chatStatus = 0;
  float checkMsgs = 0;
  std::string subscriberTill;
  std::string alias;
  float filesDlToday = 0;
  float bytesDlToday = 0;
  float archiver = 0;
};

// Where each field stands in a USERS.DAT record, and the step that decodes
// it: a text of `width` bytes, or a little-endian number of 2 or 4 bytes.
struct TextField {
  std::string UserRecord::*field;
  std::uint16_t step;
  std::uint8_t offset;
  std::uint8_t width;
};
struct NumberField {
  float UserRecord::*field;
  std::uint16_t step;
  std::uint8_t offset;
  std::uint8_t width;  // 2 or 4
};

inline constexpr TextField textFields[] = {
    {&UserRecord::name, 1090, 0, 31},
    {&UserRecord::pword, 1100, 31, 16},
    {&UserRecord::city, 1110, 47, 31},
    {&UserRecord::phone, 1120, 78, 13},
    {&UserRecord::dob, 1130, 91, 9},
    {&UserRecord::firstCall, 1140, 100, 9},
    {&UserRecord::lastCall, 1150, 109, 15},
    {&UserRecord::lastFileCheck, 1160, 124, 9},
    {&UserRecord::subscriberTill, 1410, 191, 9},
    {&UserRecord::alias, 1420, 200, 31},
};

inline constexpr NumberField numberFields[] = {
    {&UserRecord::security, 1170, 133, 2},       {&UserRecord::numCallsTotal, 1180, 135, 2},
    {&UserRecord::timeLeftToday, 1190, 137, 2},  {&UserRecord::lastMesgArea, 1200, 139, 2},
    {&UserRecord::lastFileArea, 1210, 141, 2},   {&UserRecord::protocol, 1220, 143, 2},
    {&UserRecord::expertMode, 1230, 145, 2},     {&UserRecord::lockedOut, 1240, 147, 2},
    {&UserRecord::deleted, 1250, 149, 2},        {&UserRecord::numCallsToday, 1260, 151, 2},
    {&UserRecord::logonScreen, 1270, 153, 2},    {&UserRecord::goodbyeScreen, 1280, 155, 2},
    {&UserRecord::bulletins, 1290, 157, 2},      {&UserRecord::newFiles, 1300, 159, 2},
    {&UserRecord::newsletter, 1310, 161, 2},     {&UserRecord::netStatus, 1320, 163, 2},
    {&UserRecord::filesUlTotal, 1330, 165, 4},   {&UserRecord::filesDlTotal, 1340, 169, 4},
    {&UserRecord::kUlTotal, 1350, 173, 4},       {&UserRecord::kDlTotal, 1360, 177, 4},
    {&UserRecord::messagesPosted, 1370, 181, 4}, {&UserRecord::editor, 1380, 185, 2},
    {&UserRecord::chatStatus, 1390, 187, 2},     {&UserRecord::checkMsgs, 1400, 189, 2},
    {&UserRecord::filesDlToday, 1430, 231, 2},   {&UserRecord::bytesDlToday, 1440, 233, 4},
    {&UserRecord::archiver, 1450, 237, 2},
};

constexpr const TextField& textFieldOf(std::string UserRecord::*field) {
  for (const TextField& f : textFields) {
    if (f.field == field) return f;
  }
  throw "not a text field of the record";
}

constexpr const NumberField& numberFieldOf(float UserRecord::*field) {
  for (const NumberField& f : numberFields) {
    if (f.field == field) return f;
  }
  throw "not a number field of the record";
}

// A number field's raw value: a 16-bit or a 32-bit two's-complement integer.
inline std::int32_t rawNumber(std::span<const std::uint8_t, userRecordLength> bytes, const NumberField& f) {
  const std::uint8_t* p = bytes.data() + f.offset;
  if (f.width == 2) return static_cast<std::int16_t>(p[0] | (p[1] << 8));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// A number field's held value: a 16-bit value exactly, a 32-bit value
// rounded to the nearest single-precision value, ties to even.
inline float heldNumber(std::span<const std::uint8_t, userRecordLength> bytes, const NumberField& f) {
  const std::int32_t raw = rawNumber(bytes, f);
  return f.width == 2 ? static_cast<float>(raw) : base::toSingle(raw);
}

// The same held value as the whole number it always is (-2^31 to 2^31).
inline std::int64_t heldWholeNumber(std::span<const std::uint8_t, userRecordLength> bytes, const NumberField& f) {
  const std::int32_t raw = rawNumber(bytes, f);
  return f.width == 2 ? raw : static_cast<std::int64_t>(base::toSingle(raw));
}

// The text without its trailing bytes outside 0x21..0x7E (steps 200, 210).
inline std::string_view trimText(std::string_view text) noexcept {
  return text.substr(0, base::graphicLength(text.data(), text.size()));
}

// Text field `f` of the record, trimmed as trimText trims it. A field of
// fewer than sixteen bytes with as many in front of it in the record is read
// with the bytes in front of it, which do not count.
inline std::string_view trimField(std::span<const std::uint8_t, userRecordLength> bytes, const TextField& f) noexcept {
  const char* const text = reinterpret_cast<const char*>(bytes.data() + f.offset);
  if (f.width <= 16 && f.offset + f.width >= 16) return {text, base::graphicLengthWithBytesBefore(text, f.width)};
  return trimText({text, f.width});
}

// Which fields to decode: all of them, or those a record sheet shows, which
// are all but the password (the sheet shows a mask in its place). No
// field's decoding can fail, so a field left out changes nothing but the
// work.
enum class DecodedFields { all, shownOnSheet };

// Decodes the fields, each under its step label (1090 to 1450). Fills
// `record` in place, so its texts reuse their storage from record to record;
// a field left out keeps what it held.
void decodeUserRecord(std::span<const std::uint8_t, userRecordLength> bytes, UserRecord& record,
                      DecodedFields fields = DecodedFields::all);

}  // namespace kestrane::boarddata
