#pragma once
// One USERS.DAT record decoded into typed fields: ten texts, cut of their
// trailing non-printing bytes, and twenty-seven numbers held in single
// precision.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrane {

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

// The text without its trailing bytes outside 0x21..0x7E (steps 200, 210).
std::string_view trimText(std::string_view text) noexcept;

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

}  // namespace kestrane
