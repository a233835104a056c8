#include "boardkit/record_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "base/single_precision.h"
#include "boarddata/user_record.h"

namespace kestrane {
namespace {

// A text of up to `width` random bytes ending in a printable byte, so that
// trimming gives it back unchanged.
std::string randomText(std::mt19937& random, std::size_t width) {
  // The + 1 lets both the empty text and one that fills its field occur.
  std::size_t length = random() % (width + 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(random() % 256);
  // Yields 0x21 to 0x7E, a range that holds none of the pad bytes used below. The guard is needed
  // because back() on an empty string is undefined.
  if (length > 0) text.back() = static_cast<char>(0x21 + random() % 94);
  return text;
}

TEST(EncodeUserRecord, DecodingGivesEveryFieldBack) {
  std::mt19937 random(4711u);
  auto i16 = [&] { return static_cast<std::int16_t>(random()); };
  auto i32 = [&] { return static_cast<std::int32_t>(random()); };
  const std::uint8_t pads[] = {' ', 0x00, 0xFF, 0x7F, 0x09};
  boarddata::UserRecord u;
  for (int round = 0; round < 500; ++round) {
    UserFields f;
    f.name = randomText(random, 31);
    f.pword = randomText(random, 16);
    f.city = randomText(random, 31);
    f.phone = randomText(random, 13);
    f.dob = randomText(random, 9);
    f.firstCall = randomText(random, 9);
    f.lastCall = randomText(random, 15);
    f.lastFileCheck = randomText(random, 9);
    f.subscriberTill = randomText(random, 9);
    f.alias = randomText(random, 31);
    std::int16_t* sixteen[] = {&f.security,    &f.numCallsTotal, &f.timeLeftToday, &f.lastMesgArea,
                               &f.lastFileArea, &f.protocol,     &f.expertMode,    &f.lockedOut,
                               &f.deleted,     &f.numCallsToday, &f.logonScreen,   &f.goodbyeScreen,
                               &f.bulletins,   &f.newFiles,      &f.newsletter,    &f.netStatus,
                               &f.editor,      &f.chatStatus,    &f.checkMsgs,     &f.filesDlToday,
                               &f.archiver};
    for (std::int16_t* v : sixteen) *v = i16();
    std::int32_t* thirtyTwo[] = {&f.filesUlTotal, &f.filesDlTotal, &f.kUlTotal, &f.kDlTotal, &f.messagesPosted,
                                 &f.bytesDlToday};
    for (std::int32_t* v : thirtyTwo) *v = round % 2 == 0 ? i32() : static_cast<std::int32_t>(random() % 40000) - 20000;
    for (auto& b : f.tail) b = static_cast<std::uint8_t>(random());
    f.pad = pads[random() % 5];

    auto bytes = encodeUserRecord(f);
    boarddata::decodeUserRecord(bytes, u);
    ASSERT_EQ(u.name, f.name);
    ASSERT_EQ(u.pword, f.pword);
    ASSERT_EQ(u.city, f.city);
    ASSERT_EQ(u.phone, f.phone);
    ASSERT_EQ(u.dob, f.dob);
    ASSERT_EQ(u.firstCall, f.firstCall);
    ASSERT_EQ(u.lastCall, f.lastCall);
    ASSERT_EQ(u.lastFileCheck, f.lastFileCheck);
    ASSERT_EQ(u.subscriberTill, f.subscriberTill);
    ASSERT_EQ(u.alias, f.alias);
    const float held16[] = {u.security,     u.numCallsTotal, u.timeLeftToday, u.lastMesgArea, u.lastFileArea,
                            u.protocol,     u.expertMode,    u.lockedOut,     u.deleted,      u.numCallsToday,
                            u.logonScreen,  u.goodbyeScreen, u.bulletins,     u.newFiles,     u.newsletter,
                            u.netStatus,    u.editor,        u.chatStatus,    u.checkMsgs,    u.filesDlToday,
                            u.archiver};
    for (std::size_t i = 0; i < 21; ++i) ASSERT_EQ(held16[i], static_cast<float>(*sixteen[i])) << i;
    const float held32[] = {u.filesUlTotal, u.filesDlTotal, u.kUlTotal, u.kDlTotal, u.messagesPosted,
                            u.bytesDlToday};
    for (std::size_t i = 0; i < 6; ++i) ASSERT_EQ(held32[i], base::toSingle(*thirtyTwo[i])) << i;
    ASSERT_TRUE(std::equal(f.tail.begin(), f.tail.end(), bytes.begin() + 239));
  }
}

TEST(EncodeUserRecord, TextsAreCutToTheirFieldAndPadded) {
  UserFields f;
  f.name = std::string(40, 'N');
  f.pword = "PW";
  f.pad = 0;
  auto bytes = encodeUserRecord(f);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 31), std::string(31, 'N'));
  EXPECT_EQ(std::string(bytes.begin() + 31, bytes.begin() + 47), "PW" + std::string(14, '\0'));
  boarddata::UserRecord u;
  boarddata::decodeUserRecord(bytes, u);
  EXPECT_EQ(u.name, std::string(31, 'N'));
}

}  // namespace
}  // namespace kestrane
