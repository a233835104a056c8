#include "boarddata/user_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/failure.h"
#include "base/graphic_run.h"

namespace kestrane::boarddata {
namespace {

using namespace std::string_literals;
using Record = std::array<std::uint8_t, userRecordLength>;

// The two forms of the trim: the one this target uses, and the one without
// vector instructions that targets without SSE2 use; both are checked
// wherever the tests run.
std::string_view trimByWords(std::string_view t) noexcept {
  return t.substr(0, base::graphic_run::byWords(t.data(), t.size()));
}
struct TrimForm {
  const char* name;
  std::string_view (*trim)(std::string_view) noexcept;
};
const TrimForm trimForms[] = {
    {"trimText", [](std::string_view t) noexcept { return trimText(t); }},
    {"trimByWords", trimByWords}};

TEST(TrimText, CutsTrailingBytesOutsideThePrintableRange) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string(31, ' '), ""},
      {std::string(31, '\0'), ""},
      {std::string(31, '\xFF'), ""},
      {"SMITH" + std::string(26, '\0'), "SMITH"},
      {"SMITH\0XY"s + std::string(23, ' '), "SMITH\0XY"s},
      {"ABC\x7F", "ABC"},
      {"ABC\xB3  ", "ABC"},
      {"ABC \x01\x1A\x80 \xFE", "ABC"},
      {"ABC~", "ABC~"},
      {"ABC!", "ABC!"},
      {"  ANN" + std::string(26, ' '), "  ANN"},
      {"\x01\x02X", "\x01\x02X"},
      {"", ""},
  };
  for (const TrimForm& form : trimForms) {
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(form.trim(text), trimmed) << form.name << ": " << text;
  }
}

// The last byte that stays may stand anywhere, behind any bytes that go, in a
// text of any length up to a record's widest field and more.
TEST(TrimText, KeepsUpToTheLastPrintableByteWhereverItStands) {
  const unsigned char goes[] = {0x00, 0x01, 0x1A, 0x20, 0x7F, 0x80, 0xB3, 0xFF};
  const unsigned char stays[] = {0x21, 0x41, 0x7E};
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t last = 0; last < length; ++last) {
      for (unsigned char kept : stays) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(goes[(i * 7 + length) % std::size(goes)]);
        text[0] = 'Q';  // a printable byte before the last one stays too
        text[last] = static_cast<char>(kept);
        SCOPED_TRACE("length " + std::to_string(length) + ", the last at " + std::to_string(last));
        std::string none(length, '\0');
        for (std::size_t i = 0; i < length; ++i) none[i] = static_cast<char>(goes[(i * 3 + last) % std::size(goes)]);
        for (const TrimForm& form : trimForms) {
          EXPECT_EQ(form.trim(text), std::string_view(text).substr(0, last + 1)) << form.name;
          EXPECT_EQ(form.trim(none), "") << form.name;
        }
      }
    }
  }
}

// A field trimmed in place in its record is its text trimmed alone, whatever
// the bytes in front of it and wherever its last printable byte stands.
TEST(TrimField, EveryFieldTrimmedInPlaceIsItsTextTrimmed) {
  const unsigned char goes[] = {0x00, 0x20, 0x7F, 0xB3};
  for (const TextField& f : textFields) {
    for (std::size_t last = 0; last <= f.width; ++last) {  // last == width: nothing stays
      Record r{};
      for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>('A' + i % 26);
      for (std::size_t i = 0; i < f.width; ++i) r[f.offset + i] = goes[(i + last) % std::size(goes)];
      if (last < f.width) r[f.offset + last] = '~';
      const std::string_view alone(reinterpret_cast<const char*>(&r[f.offset]), f.width);
      SCOPED_TRACE("the field at " + std::to_string(f.offset) + ", the last at " + std::to_string(last));
      EXPECT_EQ(trimField(r, f), trimText(alone));
      EXPECT_EQ(trimField(r, f), trimByWords(alone));
      EXPECT_EQ(trimField(r, f).size(), last < f.width ? last + 1 : 0);
    }
  }
}

// b0 is the low byte: 0x34, 0x12 stands for 0x1234.
void put16(Record& r, std::size_t offset, std::uint8_t b0, std::uint8_t b1) {
  r[offset] = b0;
  r[offset + 1] = b1;
}

// Lowest byte first, whatever the byte order of the machine: 0x00110011 is stored as 11 00 11 00.
void put32(Record& r, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) r[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Copies just the text's own bytes, with no padding and no bounds check, so the text must fit
// between the offset and the record's end.
void putText(Record& r, std::size_t offset, std::string_view text) { std::memcpy(&r[offset], text.data(), text.size()); }

TEST(DecodeUserRecord, EveryFieldFromItsPlaceInTheRecord) {
  Record r{};
  std::fill(r.begin(), r.end(), ' ');
  // Each text filled to its full width with its own letter.
  const std::pair<std::size_t, std::size_t> texts[] = {{0, 31},  {31, 16},  {47, 31},  {78, 13},  {91, 9},
                                                       {100, 9}, {109, 15}, {124, 9},  {191, 9},  {200, 31}};
  for (std::size_t i = 0; i < 10; ++i) putText(r, texts[i].first, std::string(texts[i].second, char('a' + i)));
  // The numbers 1, 2, 3, ... in table order.
  const std::pair<std::size_t, int> numbers[] = {
      {133, 2}, {135, 2}, {137, 2}, {139, 2}, {141, 2}, {143, 2}, {145, 2}, {147, 2}, {149, 2},
      {151, 2}, {153, 2}, {155, 2}, {157, 2}, {159, 2}, {161, 2}, {163, 2}, {165, 4}, {169, 4},
      {173, 4}, {177, 4}, {181, 4}, {185, 2}, {187, 2}, {189, 2}, {231, 2}, {233, 4}, {237, 2}};
  for (std::size_t i = 0; i < 27; ++i) {
    if (numbers[i].second == 2) {
      put16(r, numbers[i].first, static_cast<std::uint8_t>(i + 1), 0);
    } else {
      put32(r, numbers[i].first, 0x10001u * static_cast<std::uint32_t>(i + 1));
    }
  }
  std::fill(r.begin() + 239, r.end(), '\x55');

  UserRecord u;
  decodeUserRecord(r, u);
  EXPECT_EQ(base::currentStep(), 1450);
  EXPECT_EQ(u.name, std::string(31, 'a'));
  EXPECT_EQ(u.pword, std::string(16, 'b'));
  EXPECT_EQ(u.city, std::string(31, 'c'));
  EXPECT_EQ(u.phone, std::string(13, 'd'));
  EXPECT_EQ(u.dob, std::string(9, 'e'));
  EXPECT_EQ(u.firstCall, std::string(9, 'f'));
  EXPECT_EQ(u.lastCall, std::string(15, 'g'));
  EXPECT_EQ(u.lastFileCheck, std::string(9, 'h'));
  EXPECT_EQ(u.subscriberTill, std::string(9, 'i'));
  EXPECT_EQ(u.alias, std::string(31, 'j'));
  const float sixteen[] = {u.security,      u.numCallsTotal, u.timeLeftToday, u.lastMesgArea, u.lastFileArea,
                           u.protocol,      u.expertMode,    u.lockedOut,     u.deleted,      u.numCallsToday,
                           u.logonScreen,   u.goodbyeScreen, u.bulletins,     u.newFiles,     u.newsletter,
                           u.netStatus};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sixteen[i], static_cast<float>(i + 1)) << i;
  // n + n x 2^16, below 2^24 and so held exactly.
  auto held32 = [](int n) { return static_cast<float>(n * 65537); };
  EXPECT_EQ(u.filesUlTotal, held32(17));
  EXPECT_EQ(u.filesDlTotal, held32(18));
  EXPECT_EQ(u.kUlTotal, held32(19));
  EXPECT_EQ(u.kDlTotal, held32(20));
  EXPECT_EQ(u.messagesPosted, held32(21));
  EXPECT_EQ(u.editor, 22.0f);
  EXPECT_EQ(u.chatStatus, 23.0f);
  EXPECT_EQ(u.checkMsgs, 24.0f);
  EXPECT_EQ(u.filesDlToday, 25.0f);
  EXPECT_EQ(u.bytesDlToday, held32(26));
  EXPECT_EQ(u.archiver, 27.0f);
}

// The fields a sheet shows are decoded as when all are; the password keeps
// what it held.
TEST(DecodeUserRecord, TheFieldsShownOnASheetAreAllButThePassword) {
  Record r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(0x21 + (i * 37) % 0x5E);
  UserRecord all;
  decodeUserRecord(r, all);
  UserRecord shown;
  shown.pword = "KEPT";
  decodeUserRecord(r, shown, DecodedFields::shownOnSheet);
  EXPECT_EQ(shown.pword, "KEPT");
  using Text = std::string UserRecord::*;
  for (Text text :
       {&UserRecord::name, &UserRecord::city, &UserRecord::phone, &UserRecord::dob, &UserRecord::firstCall,
        &UserRecord::lastCall, &UserRecord::lastFileCheck, &UserRecord::subscriberTill, &UserRecord::alias}) {
    EXPECT_EQ(shown.*text, all.*text);
  }
  using Number = float UserRecord::*;
  for (Number number :
       {&UserRecord::security,       &UserRecord::numCallsTotal, &UserRecord::timeLeftToday, &UserRecord::lastMesgArea,
        &UserRecord::lastFileArea,   &UserRecord::protocol,      &UserRecord::expertMode,    &UserRecord::lockedOut,
        &UserRecord::deleted,        &UserRecord::numCallsToday, &UserRecord::logonScreen,   &UserRecord::goodbyeScreen,
        &UserRecord::bulletins,      &UserRecord::newFiles,      &UserRecord::newsletter,    &UserRecord::netStatus,
        &UserRecord::filesUlTotal,   &UserRecord::filesDlTotal,  &UserRecord::kUlTotal,      &UserRecord::kDlTotal,
        &UserRecord::messagesPosted, &UserRecord::editor,        &UserRecord::chatStatus,    &UserRecord::checkMsgs,
        &UserRecord::filesDlToday,   &UserRecord::bytesDlToday,  &UserRecord::archiver}) {
    EXPECT_EQ(shown.*number, all.*number);
  }
  EXPECT_EQ(base::currentStep(), 1450);
}

// The top bit is the sign: bytes 00 80 give 0x8000, or -32768. A single holds 24 significant bits,
// so no 16-bit value is rounded.
TEST(DecodeUserRecord, SixteenBitValuesAreSignedAndExact) {
  const std::pair<std::array<std::uint8_t, 2>, float> cases[] = {
      {{0x00, 0x80}, -32768.0f}, {{0xFF, 0x7F}, 32767.0f}, {{0x01, 0x00}, 1.0f}, {{0xFF, 0xFF}, -1.0f},
      {{0x34, 0x12}, 4660.0f}};
  for (const auto& [bytes, held] : cases) {
    Record r{};
    // Offsets 133 and 237 are the first and the last two-byte number of the record.
    put16(r, 133, bytes[0], bytes[1]);
    put16(r, 237, bytes[0], bytes[1]);
    UserRecord u;
    decodeUserRecord(r, u);
    EXPECT_EQ(u.security, held);
    EXPECT_EQ(u.archiver, held);
  }
}

// Above 2^24 singles lie further apart than 1, and ties go to the even neighbour. 16777219 lies
// midway between 16777218 and 16777220 and becomes the latter. Just below 2^31 the gap is 128, so
// 2147483583 goes down to 2147483520, while 2147483584, the midpoint, goes up to 2147483648.
TEST(DecodeUserRecord, ThirtyTwoBitValuesAreHeldAsTheNearestSingle) {
  const std::pair<std::uint32_t, double> cases[] = {
      {0x7FFFFFFFu, 2147483648.0}, {0x01000001u, 16777216.0}, {0x80000000u, -2147483648.0},
      {16777218u, 16777218.0},     {16777219u, 16777220.0},   {static_cast<std::uint32_t>(-16777219), -16777220.0},
      {123456789u, 123456792.0},   {2147483583u, 2147483520.0}, {2147483584u, 2147483648.0},
      {0xFFFFFFFFu, -1.0}};
  for (const auto& [stored, held] : cases) {
    Record r{};
    put32(r, 165, stored);
    put32(r, 233, stored);
    UserRecord u;
    decodeUserRecord(r, u);
    // Compared as double, which holds every 32-bit integer exactly; an expected value written as a
    // single would be rounded itself and could hide a difference.
    EXPECT_EQ(static_cast<double>(u.filesUlTotal), held) << stored;
    EXPECT_EQ(static_cast<double>(u.bytesDlToday), held) << stored;
  }
}

TEST(DecodeUserRecord, AnAllZeroRecordOverwritesEveryField) {
  Record full;
  full.fill(0x41);
  UserRecord u;
  decodeUserRecord(full, u);
  // Makes sure the first text and the last number really hold something before the zero record is
  // decoded over them.
  ASSERT_EQ(u.name, std::string(31, 'A'));
  ASSERT_NE(u.archiver, 0.0f);

  Record zeros{};
  // Decodes into the same u, so a field that was skipped because its bytes are zero would still
  // show its A's or 16705 (0x4141).
  decodeUserRecord(zeros, u);
  for (const std::string* text : {&u.name, &u.pword, &u.city, &u.phone, &u.dob, &u.firstCall, &u.lastCall,
                                  &u.lastFileCheck, &u.subscriberTill, &u.alias}) {
    EXPECT_EQ(*text, "");
  }
  for (float number : {u.security, u.numCallsTotal, u.timeLeftToday, u.lastMesgArea, u.lastFileArea, u.protocol,
                       u.expertMode, u.lockedOut, u.deleted, u.numCallsToday, u.logonScreen, u.goodbyeScreen,
                       u.bulletins, u.newFiles, u.newsletter, u.netStatus, u.filesUlTotal, u.filesDlTotal,
                       u.kUlTotal, u.kDlTotal, u.messagesPosted, u.editor, u.chatStatus, u.checkMsgs,
                       u.filesDlToday, u.bytesDlToday, u.archiver}) {
    EXPECT_EQ(number, 0.0f);
  }
}

TEST(DecodeUserRecord, TextsAreTrimmedAndTheRecordIsLeftAsItWas) {
  Record r{};
  // Eight bytes and 23 blanks fill the 31-byte field; the blanks go, the NUL in the middle stays.
  putText(r, 0, "SMITH\0XY"s + std::string(23, ' '));
  putText(r, 200, "  ANN" + std::string(26, ' '));
  // The rest of the field is still NUL, so trimming passes 22 of those and then the 0xB3.
  putText(r, 47, "PORTLAND\xB3");
  Record before = r;
  UserRecord u;
  decodeUserRecord(r, u);
  EXPECT_EQ(u.name, "SMITH\0XY"s);
  EXPECT_EQ(u.alias, "  ANN");
  EXPECT_EQ(u.city, "PORTLAND");
  EXPECT_EQ(r, before);
}

}  // namespace
}  // namespace kestrane::boarddata
