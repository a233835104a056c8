#pragma once
// The inverse of the USERS.DAT record layout: every field in its raw form,
// written into a 256-byte record. Used to build board files for tests and by
// the board writer.

#include <array>
#include <cstdint>
#include <string>

namespace kestrane {

struct UserFields {
  // Texts are written into their fields as they are, cut to the field's
  // width; the rest of the field is filled with `pad`. Every member has its
  // initializer, so designated initializers may leave out any of them.
  std::string name{};           // 31
  std::string pword{};          // 16
  std::string city{};           // 31
  std::string phone{};          // 13
  std::string dob{};            // 9
  std::string firstCall{};      // 9
  std::string lastCall{};       // 15
  std::string lastFileCheck{};  // 9
  std::int16_t security = 0;
  std::int16_t numCallsTotal = 0;
  std::int16_t timeLeftToday = 0;
  std::int16_t lastMesgArea = 0;
  std::int16_t lastFileArea = 0;
  std::int16_t protocol = 0;
  std::int16_t expertMode = 0;
  std::int16_t lockedOut = 0;
  std::int16_t deleted = 0;
  std::int16_t numCallsToday = 0;
  std::int16_t logonScreen = 0;
  std::int16_t goodbyeScreen = 0;
  std::int16_t bulletins = 0;
  std::int16_t newFiles = 0;
  std::int16_t newsletter = 0;
  std::int16_t netStatus = 0;
  std::int32_t filesUlTotal = 0;
  std::int32_t filesDlTotal = 0;
  std::int32_t kUlTotal = 0;
  std::int32_t kDlTotal = 0;
  std::int32_t messagesPosted = 0;
  std::int16_t editor = 0;
  std::int16_t chatStatus = 0;
  std::int16_t checkMsgs = 0;
  std::string subscriberTill{};  // 9
  std::string alias{};           // 31
  std::int16_t filesDlToday = 0;
  std::int32_t bytesDlToday = 0;
  std::int16_t archiver = 0;
  std::array<std::uint8_t, 17> tail{};  // offsets 239 to 255, not interpreted
  std::uint8_t pad = ' ';
};

std::array<std::uint8_t, 256> encodeUserRecord(const UserFields& fields);

}  // namespace kestrane
