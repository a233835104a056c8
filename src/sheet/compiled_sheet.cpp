#include "sheet/compiled_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "base/failure.h"
#include "sheet/sheet_text.h"
#include "sheet/template_formatter.h"

namespace kestrane {

namespace {

// ---- the lines below the heading, compiled when the program is built ------

enum class SlotKind : std::uint8_t { text, number };

struct Slot {
  std::uint16_t offset;  // in the image of the 22 lines
  std::uint16_t width;
  SlotKind kind;
};

struct BodyLine {
  std::uint16_t label;
  std::string_view text;  // a border, or a template
};

constexpr BodyLine bodyLines[] = {
    {2180, sheet::topBorder},         {2190, sheet::nameTemplate},       {2200, sheet::aliasTemplate},
    {2210, sheet::cityTemplate},      {2220, sheet::pwordTemplate},      {2230, sheet::phoneTemplate},
    {2240, sheet::expertTemplate},    {2250, sheet::firstCallTemplate},  {2260, sheet::lastCallTemplate},
    {2270, sheet::fileCheckTemplate}, {2280, sheet::subscriberTemplate}, {2290, sheet::timeLeftTemplate},
    {2300, sheet::callsTotalTemplate}, {2310, sheet::callsTodayTemplate}, {2320, sheet::filesDlTotalTemplate},
    {2330, sheet::logonTemplate},     {2340, sheet::goodbyeTemplate},    {2350, sheet::bulletinsTemplate},
    {2360, sheet::newFilesTemplate},  {2370, sheet::newsletterTemplate}, {2380, sheet::netStatusTemplate},
    {2390, sheet::bottomBorder},
};
constexpr std::size_t bodyLineCount = std::size(bodyLines);
static_assert(bodyLineCount + 1 == CompiledSheet::sheetLines);

// A slot found at byte i of a template by the formatter's rules: "!" an
// initial slot, a run of "#" a number slot, a backslash with blanks and a
// second backslash a text slot. `end` is the first byte behind it; for a
// literal byte, found is false and end is i + 1.
struct Found {
  bool found;
  std::size_t end;
  SlotKind kind;
};

constexpr Found slotAt(std::string_view t, std::size_t i) {
  if (t[i] == '!') return {true, i + 1, SlotKind::text};
  if (t[i] == '#') {
    std::size_t end = i;
    while (end < t.size() && t[end] == '#') ++end;
    return {true, end, SlotKind::number};
  }
  if (t[i] == '\\') {
    std::size_t close = i + 1;
    while (close < t.size() && t[close] == ' ') ++close;
    if (close < t.size() && t[close] == '\\') return {true, close + 1, SlotKind::text};
  }
  return {false, i + 1, SlotKind::text};
}

constexpr std::size_t countSlots() {
  std::size_t count = 0;
  for (const BodyLine& line : bodyLines) {
    for (std::size_t i = 0; i < line.text.size(); i = slotAt(line.text, i).end) count += slotAt(line.text, i).found;
  }
  return count;
}

constexpr std::size_t bodySize() {
  std::size_t size = 0;
  for (const BodyLine& line : bodyLines) size += line.text.size() + 2;
  return size;
}

struct Body {
  std::array<std::uint8_t, bodySize()> image{};
  std::array<Slot, countSlots()> slots{};
  std::array<std::uint16_t, bodyLineCount> lineStart{};
  std::array<std::uint16_t, bodyLineCount> firstSlot{};
  std::array<std::uint16_t, bodyLineCount> slotCount{};
};

constexpr Body compileBody() {
  Body body{};
  std::size_t at = 0;
  std::size_t slot = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    const std::string_view t = bodyLines[l].text;
    body.lineStart[l] = static_cast<std::uint16_t>(at);
    body.firstSlot[l] = static_cast<std::uint16_t>(slot);
    for (std::size_t i = 0; i < t.size();) {
      const Found f = slotAt(t, i);
      if (!f.found) {
        body.image[at + i] = static_cast<std::uint8_t>(t[i]);
      } else {
        if (f.kind == SlotKind::number && f.end - i > TemplateFormatter::maxNumberWidth) {
          throw "a number slot of the sheet is too wide";
        }
        body.slots[slot++] = {static_cast<std::uint16_t>(at + i), static_cast<std::uint16_t>(f.end - i), f.kind};
        for (std::size_t b = i; b < f.end; ++b) body.image[at + b] = ' ';
      }
      i = f.end;
    }
    body.image[at + t.size()] = 13;
    body.image[at + t.size() + 1] = 10;
    at += t.size() + 2;
    body.slotCount[l] = static_cast<std::uint16_t>(slot - body.firstSlot[l]);
  }
  return body;
}

constexpr Body body = compileBody();

// The borders are written as plain text: they must hold no slot.
static_assert(body.slotCount.front() == 0 && body.slotCount.back() == 0);

// The index of slot j (from 0) of the line of step `label`.
constexpr std::size_t slotOf(std::uint16_t label, std::size_t j) {
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    if (bodyLines[l].label != label) continue;
    if (j >= body.slotCount[l]) throw "the line has no such slot";
    return body.firstSlot[l] + j;
  }
  throw "no line of the sheet has that step";
}

constexpr std::size_t numberSlots() {
  std::size_t count = 0;
  for (const Slot& slot : body.slots) count += slot.kind == SlotKind::number;
  return count;
}

// ---- laying out -------------------------------------------------------------

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of `magnitude` so that they end at `end`;
// returns where they begin. Zero is the single digit 0.
template <typename Byte>
inline Byte* digitsOf(std::uint32_t magnitude, Byte* end) {
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100;
    magnitude /= 100;
    end -= 2;
    std::memcpy(end, digitPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, digitPairs + 2 * magnitude, 2);
  } else {
    *--end = static_cast<Byte>('0' + magnitude);
  }
  return end;
}

// 10 to the power of n, for n from 0 to 9: the first magnitude that has more
// than n digits.
constexpr std::uint32_t firstWithMoreDigits[10] = {1,      10,      100,      1000,      10000,
                                                   100000, 1000000, 10000000, 100000000, 1000000000};

// Copies n bytes (at most 32) with a few copies of fixed length, which
// overlap where n is not a power of two.
[[gnu::always_inline]] inline void copyShort(std::uint8_t* to, const char* from, std::size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n != 0) {
    to[0] = static_cast<std::uint8_t>(from[0]);
    to[n / 2] = static_cast<std::uint8_t>(from[n / 2]);
    to[n - 1] = static_cast<std::uint8_t>(from[n - 1]);
  }
}

void writeTwoDigits(char* out, int value) {
  value %= 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}


// A number too wide for its slot, to be put in its "%" form once every slot
// is filled: "%", the sign and the digits (at most 1 + 1 + 10 bytes).
struct TooWide {
  std::uint16_t at;  // the slot's offset in the image
  std::uint16_t width;
  std::uint8_t length;
  char bytes[15];
};

struct Widened {
  std::array<TooWide, numberSlots()> numbers;
  std::size_t count = 0;
};

[[gnu::noinline]] void widen(Widened& widened, const Slot& slot, bool negative, std::uint32_t magnitude) {
  TooWide& w = widened.numbers[widened.count++];
  char* const end = w.bytes + sizeof w.bytes;
  char* first = digitsOf(magnitude, end);
  if (negative) *--first = '-';
  *--first = '%';
  w.at = slot.offset;
  w.width = slot.width;
  w.length = static_cast<std::uint8_t>(end - first);
  std::memmove(w.bytes, first, w.length);
}

// Text slot K shows the text's first bytes up to its width; the blanks that
// fill a shorter text are in the image already.
template <std::size_t K>
[[gnu::always_inline]] inline void putText(std::uint8_t* image, std::string_view text) {
  constexpr Slot slot = body.slots[K];
  static_assert(slot.kind == SlotKind::text && slot.width <= 32);
  copyShort(image + slot.offset, text.data(), std::min<std::size_t>(text.size(), slot.width));
}

// Number slot K: right-aligned behind the blanks of the image when it fits.
template <std::size_t K>
[[gnu::always_inline]] inline void putDigits(std::uint8_t* image, bool negative, std::uint32_t magnitude,
                                              Widened& widened) {
  constexpr Slot slot = body.slots[K];
  static_assert(slot.kind == SlotKind::number);
  const unsigned digitRoom = slot.width - (negative ? 1u : 0u);
  if (digitRoom >= 10 || magnitude < firstWithMoreDigits[digitRoom]) {
    std::uint8_t* const first = digitsOf(magnitude, image + slot.offset + slot.width);
    if (negative) first[-1] = '-';
  } else {
    widen(widened, slot, negative, magnitude);
  }
}

// A number item: false if the value is not a whole number of magnitude below
// 2^32 (a fraction, a larger magnitude, infinity or NaN).
template <std::size_t K>
[[gnu::always_inline]] inline bool putNumber(std::uint8_t* image, float value, Widened& widened) {
  const float magnitude = std::fabs(value);
  if (!(magnitude < 4294967296.0f)) return false;
  const auto whole = static_cast<std::uint32_t>(magnitude);
  if (static_cast<float>(whole) != magnitude) return false;
  putDigits<K>(image, value < 0, whole, widened);
  return true;
}

template <std::size_t K>
[[gnu::always_inline]] inline void putInt32(std::uint8_t* image, std::int32_t value, Widened& widened) {
  const bool negative = value < 0;
  putDigits<K>(image, negative,
               negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value), widened);
}

}  // namespace

CompiledSheet::CompiledSheet(std::string_view title) : title_(title) {
  // Step 2170: five blanks, the title, five blanks, the date (blank here).
  heading_ = "     ";
  heading_.append(title);
  heading_.append("     ");
  heading_.append(10, ' ');
  heading_.append("\r\n");
  lineStarts_[0] = {0, 2170};
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    lineStarts_[l + 1] = {static_cast<std::uint32_t>(heading_.size() + body.lineStart[l]), bodyLines[l].label};
  }
  bodySize_ = body.image.size();
  maxBytes_ = heading_.size() + body.image.size() + numberSlots() * sizeof(TooWide::bytes);
}

bool CompiledSheet::write(const UserRecord& record, const SheetValues& values, float recordNumber,
                          float userCount, host::Clock& clock, host::Date& date, LaidOutSink& sink) const {
  std::uint8_t* const room = sink.roomFor(maxBytes_);
  enterStep(2170);
  date = clock.today();
  if (room == nullptr) return false;

  // The protocol letter (step 2280) and K D/L Today (step 2350), for the
  // values that cannot fail there; the template path makes the others.
  const float protocol = record.protocol;
  if (!(protocol >= 0.0f && protocol <= 255.0f)) return false;
  const auto protocolCode = static_cast<unsigned>(protocol);
  if (static_cast<float>(protocolCode) != protocol) return false;
  const char protocolLetter = static_cast<char>(static_cast<unsigned char>(protocolCode));
  const float bytesDlToday = record.bytesDlToday;
  if (!(bytesDlToday >= -2147483648.0f && bytesDlToday < 2147483648.0f)) return false;
  const auto bytesWhole = static_cast<std::int32_t>(bytesDlToday);
  if (static_cast<float>(bytesWhole) != bytesDlToday) return false;
  const std::int32_t kDlToday = bytesWhole / 1024;

  // Step 2170, the heading.
  const std::size_t headingLength = heading_.size();
  std::memcpy(room, heading_.data(), headingLength);
  char* const dateText = reinterpret_cast<char*>(room) + headingLength - 12;
  writeTwoDigits(dateText, date.month);
  dateText[2] = '-';
  writeTwoDigits(dateText + 3, date.day);
  dateText[5] = '-';
  writeTwoDigits(dateText + 6, date.year / 100);
  writeTwoDigits(dateText + 8, date.year);

  // Steps 2180 to 2390.
  std::uint8_t* const image = room + headingLength;
  std::memcpy(image, body.image.data(), bodySize_);
  Widened widened;
  putText<slotOf(2190, 0)>(image, record.name);
  if (!putNumber<slotOf(2190, 1)>(image, recordNumber, widened)) return false;
  if (!putNumber<slotOf(2190, 2)>(image, userCount, widened)) return false;
  putText<slotOf(2200, 0)>(image, record.alias);
  putText<slotOf(2210, 0)>(image, record.city);
  putText<slotOf(2210, 1)>(image, values.lockedOut);
  putText<slotOf(2220, 0)>(image, sheet::pwordMask);
  putText<slotOf(2220, 1)>(image, record.dob);
  putText<slotOf(2220, 2)>(image, values.deleted);
  putText<slotOf(2230, 0)>(image, record.phone);
  if (!putNumber<slotOf(2230, 1)>(image, record.security, widened)) return false;
  putText<slotOf(2240, 0)>(image, values.expertMode);
  putText<slotOf(2250, 0)>(image, record.firstCall);
  putText<slotOf(2250, 1)>(image, values.chatStatus);
  putText<slotOf(2260, 0)>(image, record.lastCall);
  putText<slotOf(2260, 1)>(image, values.editor);
  putText<slotOf(2270, 0)>(image, record.lastFileCheck);
  putText<slotOf(2270, 1)>(image, values.checkMsgs);
  putText<slotOf(2280, 0)>(image, record.subscriberTill);
  putText<slotOf(2280, 1)>(image, {&protocolLetter, 1});
  if (!putNumber<slotOf(2290, 0)>(image, record.timeLeftToday, widened)) return false;
  if (!putNumber<slotOf(2300, 0)>(image, record.numCallsTotal, widened)) return false;
  if (!putNumber<slotOf(2300, 1)>(image, record.filesUlTotal, widened)) return false;
  if (!putNumber<slotOf(2310, 0)>(image, record.numCallsToday, widened)) return false;
  if (!putNumber<slotOf(2310, 1)>(image, record.kUlTotal, widened)) return false;
  if (!putNumber<slotOf(2320, 0)>(image, record.filesDlTotal, widened)) return false;
  putText<slotOf(2330, 0)>(image, values.logonScreen);
  putText<slotOf(2330, 1)>(image, values.archiverMark[0]);
  if (!putNumber<slotOf(2330, 2)>(image, record.filesDlToday, widened)) return false;
  putText<slotOf(2340, 0)>(image, values.goodbyeScreen);
  putText<slotOf(2340, 1)>(image, values.archiverMark[1]);
  if (!putNumber<slotOf(2340, 2)>(image, record.kDlTotal, widened)) return false;
  putText<slotOf(2350, 0)>(image, values.bulletins);
  putText<slotOf(2350, 1)>(image, values.archiverMark[2]);
  putInt32<slotOf(2350, 2)>(image, kDlToday, widened);
  putText<slotOf(2360, 0)>(image, values.newFiles);
  putText<slotOf(2360, 1)>(image, values.archiverMark[3]);
  if (!putNumber<slotOf(2360, 2)>(image, record.lastFileArea, widened)) return false;
  putText<slotOf(2370, 0)>(image, values.newsletter);
  putText<slotOf(2370, 1)>(image, values.archiverMark[4]);
  if (!putNumber<slotOf(2370, 2)>(image, record.lastMesgArea, widened)) return false;
  putText<slotOf(2380, 0)>(image, values.netStatus);
  if (!putNumber<slotOf(2380, 1)>(image, record.messagesPosted, widened)) return false;

  std::size_t length = headingLength + body.image.size();
  if (widened.count == 0) {
    sink.takeLaidOut(length, lineStarts_);
    return true;
  }
  // The numbers too wide for their slots, from the last to the first, so
  // that moving the bytes behind one leaves the places of those before it:
  // everything behind the slot moves right by what the number needs more.
  std::array<LaidOutSink::LabelBoundary, sheetLines> starts = lineStarts_;
  for (std::size_t i = widened.count; i-- > 0;) {
    const TooWide& w = widened.numbers[i];
    const std::size_t at = headingLength + w.at;
    const std::size_t more = w.length - w.width;
    std::memmove(room + at + w.length, room + at + w.width, length - (at + w.width));
    std::memcpy(room + at, w.bytes, w.length);
    length += more;
    for (LaidOutSink::LabelBoundary& start : starts) {
      if (start.offset > at) start.offset += static_cast<std::uint32_t>(more);
    }
  }
  sink.takeLaidOut(length, starts);
  return true;
}

}  // namespace kestrane
