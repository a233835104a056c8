#include "sheet/compiled_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/decimal.h"
#include "base/failure.h"
#include "base/short_copy.h"
#include "base/single_precision.h"
#include "sheet/sheet_lines.h"
#include "sheet/template_formatter.h"

namespace kestrane {

namespace {

// ---- the lines below the heading, compiled when the program is built ------

using sheet::Form;
using sheet::SheetInputs;
using sheet::SheetLine;
using sheet::SlotFill;
using sheet::SlotValue;
using RecordBytes = std::span<const std::uint8_t, userRecordLength>;

enum class SlotKind : std::uint8_t { text, number };

struct Slot {
  std::uint16_t offset;  // in the image of the 22 lines
  std::uint16_t width;
  SlotKind kind;
};

// The lines below the heading: the sheet's table from its second line on.
constexpr std::size_t bodyLineCount = sheet::sheetLineCount - 1;
static_assert(bodyLineCount + 1 == CompiledSheet::sheetLines);
constexpr const SheetLine& bodyLine(std::size_t l) { return sheet::sheetLines[l + 1]; }

constexpr std::size_t countSlots() {
  std::size_t count = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) count += bodyLine(l).fillCount;
  return count;
}

constexpr std::size_t bodySize() {
  std::size_t size = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) size += bodyLine(l).text.size() + 2;
  return size;
}

struct Body {
  std::array<std::uint8_t, bodySize()> image{};
  // The slots in sheet order, each with the fill the table gives it.
  std::array<Slot, countSlots()> slots{};
  std::array<SlotFill, countSlots()> fills{};
  std::array<std::uint16_t, bodyLineCount> lineStart{};
};

constexpr Body compileBody() {
  Body body{};
  std::size_t at = 0;
  std::size_t slot = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    const SheetLine& line = bodyLine(l);
    const std::string_view t = line.text;
    body.lineStart[l] = static_cast<std::uint16_t>(at);
    std::size_t fill = 0;
    for (std::size_t i = 0; i < t.size();) {
      const sheet::FoundSlot f = sheet::slotAt(t, i);
      if (!f.found) {
        body.image[at + i] = static_cast<std::uint8_t>(t[i]);
      } else {
        if (f.number && f.end - i > TemplateFormatter::maxNumberWidth) throw "a number slot of the sheet is too wide";
        const SlotKind kind = f.number ? SlotKind::number : SlotKind::text;
        body.slots[slot] = {static_cast<std::uint16_t>(at + i), static_cast<std::uint16_t>(f.end - i), kind};
        body.fills[slot++] = line.fills[fill++];
        for (std::size_t b = i; b < f.end; ++b) body.image[at + b] = ' ';
      }
      i = f.end;
    }
    body.image[at + t.size()] = 13;
    body.image[at + t.size() + 1] = 10;
    at += t.size() + 2;
  }
  return body;
}

constexpr Body body = compileBody();

constexpr std::size_t numberSlots() {
  std::size_t count = 0;
  for (const Slot& slot : body.slots) count += slot.kind == SlotKind::number;
  return count;
}

// ---- laying out -------------------------------------------------------------

// 10 to the power of n, for n from 0 to 9: the first magnitude that has more
// than n digits.
constexpr std::uint32_t firstWithMoreDigits[10] = {1,      10,      100,      1000,      10000,
                                                   100000, 1000000, 10000000, 100000000, 1000000000};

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
  char* first = writeDigits(magnitude, end);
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
    // What fits has at most as many digits as the slot is wide.
    constexpr int mostDigits = slot.width < 10 ? slot.width : 10;
    std::uint8_t* const first = writeDigits<mostDigits>(magnitude, image + slot.offset + slot.width);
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

// Slot K in the form the table gives it; false for a value the compiled lines
// do not lay out. The protocol code and the K D/L Today byte count are laid
// out only where they cannot fail: a whole code from 0 to 255, a whole 32-bit
// byte count.
template <std::size_t K>
[[gnu::always_inline]] inline bool putSlot(std::uint8_t* image, const SheetInputs& in, Widened& widened) {
  constexpr SlotFill fill = body.fills[K];
  if constexpr (fill.form == Form::text) {
    putText<K>(image, sheet::textOf(fill.value, in));
    return true;
  } else if constexpr (fill.form == Form::number) {
    return putNumber<K>(image, sheet::numberOf(fill.value, in), widened);
  } else if constexpr (fill.form == Form::byteOfCode) {
    const float code = sheet::numberOf(fill.value, in);
    if (!(code >= 0.0f && code <= 255.0f)) return false;
    const auto whole = static_cast<unsigned>(code);
    if (static_cast<float>(whole) != code) return false;
    const char byte = static_cast<char>(static_cast<unsigned char>(whole));
    putText<K>(image, {&byte, 1});
    return true;
  } else {
    static_assert(fill.form == Form::kilobytes);
    const float bytes = sheet::numberOf(fill.value, in);
    if (!(bytes >= -2147483648.0f && bytes < 2147483648.0f)) return false;
    const auto whole = static_cast<std::int32_t>(bytes);
    if (static_cast<float>(whole) != bytes) return false;
    putInt32<K>(image, whole / 1024, widened);
    return true;
  }
}

// Every slot, in sheet order, until one is not laid out.
template <std::size_t... K>
[[gnu::always_inline]] inline bool putSlots(std::uint8_t* image, const SheetInputs& in, Widened& widened,
                                            std::index_sequence<K...>) {
  return (putSlot<K>(image, in, widened) && ...);
}

// Appends the sheet laid out in `room` (a heading of `headingLength` bytes
// and the image) to the block, with the numbers too wide for their slots put
// in.
void appendLaidOut(std::uint8_t* room, std::size_t headingLength,
                   const std::array<BlockBuffer::StepStart, CompiledSheet::sheetLines>& lineStarts,
                   const Widened& widened, BlockBuffer& block) {
  std::size_t length = headingLength + body.image.size();
  if (widened.count == 0) {
    block.appendRun(length, lineStarts);
    return;
  }
  // The numbers too wide for their slots, from the last to the first, so
  // that moving the bytes behind one leaves the places of those before it:
  // everything behind the slot moves right by what the number needs more.
  std::array<BlockBuffer::StepStart, CompiledSheet::sheetLines> starts = lineStarts;
  for (std::size_t i = widened.count; i-- > 0;) {
    const TooWide& w = widened.numbers[i];
    const std::size_t at = headingLength + w.at;
    const std::size_t more = w.length - w.width;
    std::memmove(room + at + w.length, room + at + w.width, length - (at + w.width));
    std::memcpy(room + at, w.bytes, w.length);
    length += more;
    for (BlockBuffer::StepStart& start : starts) {
      if (start.offset > at) start.offset += static_cast<std::uint32_t>(more);
    }
  }
  block.appendRun(length, starts);
}

// ---- laying out straight from the record's bytes ----------------------------

// What the slots are filled from when the record is not decoded first.
struct RawInputs {
  RecordBytes bytes;
  float recordNumber;
  float userCount;
};

// The four texts of a code (0, 1, 2, any other) as text slot K shows them:
// cut to its width, or filled out with the blanks it holds in the image, so
// that each goes in by one copy of the slot's width.
template <std::size_t K>
constexpr std::array<std::array<char, body.slots[K].width>, 4> paddedCodeTexts(const CodeTable& table) {
  std::array<std::array<char, body.slots[K].width>, 4> padded{};
  const std::string_view texts[] = {table.zero, table.one, table.two, "???"};
  for (std::size_t t = 0; t < 4; ++t) {
    for (std::size_t i = 0; i < padded[t].size(); ++i) padded[t][i] = i < texts[t].size() ? texts[t][i] : ' ';
  }
  return padded;
}

template <std::size_t K>
[[gnu::always_inline]] inline void putPadded(std::uint8_t* image, const std::array<char, body.slots[K].width>& text) {
  std::memcpy(image + body.slots[K].offset, text.data(), text.size());
}

// The code text made from a text of steps 2000 to 2050, or none
// (std::size(codedTexts)).
constexpr std::size_t codedTextIndex(std::string_view SheetValues::*text) {
  std::size_t i = 0;
  while (i < std::size(codedTexts) && codedTexts[i].text != text) ++i;
  return i;
}

constexpr std::size_t flagMarkIndex(std::string_view SheetValues::*mark) {
  std::size_t i = 0;
  while (i < std::size(flagMarks) && flagMarks[i].mark != mark) ++i;
  if (i == std::size(flagMarks)) throw "a text of steps 2000 to 2160 the compiled lines do not know";
  return i;
}

// A number field as held, rounded to single precision as decoding rounds
// it, laid out as a number item.
template <std::size_t K>
[[gnu::always_inline]] inline bool putHeldNumber(std::uint8_t* image, RecordBytes bytes, const NumberField& field,
                                                 Widened& widened) {
  const std::int32_t value = rawNumber(bytes, field);
  // Below 2^24 every value is held exactly.
  if (field.width == 2 || (value > -16777216 && value < 16777216)) {
    putInt32<K>(image, value, widened);
    return true;
  }
  return putNumber<K>(image, toSingle(value), widened);
}

// Slot K filled from the record's bytes as decoding and steps 2000 to 2160
// would fill it; false where those steps would check the value (a flag or
// an archiver code that is not one of the usual ones, a protocol code
// outside 0 to 255, a K D/L Today byte count that rounds to 2^31): the
// record then goes the whole way.
template <std::size_t K>
[[gnu::always_inline]] inline bool putRawSlot(std::uint8_t* image, const RawInputs& in, Widened& widened) {
  constexpr SlotFill fill = body.fills[K];
  constexpr SlotValue value = fill.value;
  using Source = SlotValue::Source;
  if constexpr (fill.form == Form::text) {
    if constexpr (value.source == Source::recordText) {
      constexpr TextField field = textFieldOf(value.recordText);
      putText<K>(image, trimField(in.bytes, field));
    } else if constexpr (value.source == Source::preparedText &&
                         codedTextIndex(value.preparedText) < std::size(codedTexts)) {
      constexpr CodedText coded = codedTexts[codedTextIndex(value.preparedText)];
      constexpr NumberField field = numberFieldOf(coded.code);
      const std::int32_t code = rawNumber(in.bytes, field);
      static constexpr auto padded = paddedCodeTexts<K>(coded.table);
      putPadded<K>(image, padded[code >= 0 && code <= 2 ? static_cast<std::size_t>(code) : 3]);
    } else if constexpr (value.source == Source::preparedText) {
      constexpr NumberField field = numberFieldOf(flagMarks[flagMarkIndex(value.preparedText)].flag);
      const std::int32_t mark = rawNumber(in.bytes, field);
      // 0 and 1 have a mark; the mark of 2 to 32766 is empty (the slot keeps
      // its blank); the others fail at the mark's step.
      if (mark < 0 || mark > 32766) return false;
      static_assert(body.slots[K].width == 1);
      if (mark <= 1)
        image[body.slots[K].offset] = static_cast<std::uint8_t>(flagMarkText[static_cast<std::size_t>(mark)]);
    } else if constexpr (value.source == Source::archiverMark) {
      constexpr NumberField field = numberFieldOf(&UserRecord::archiver);
      const std::int32_t archiver = rawNumber(in.bytes, field);
      if (archiver < 0 || archiver > 4) return false;
      static_assert(body.slots[K].width == 1);
      image[body.slots[K].offset] = archiver == value.mark - 1 ? 'X' : ' ';
    } else {
      static_assert(value.source == Source::fixedText);
      putText<K>(image, value.fixedText);
    }
    return true;
  } else if constexpr (fill.form == Form::number && value.source == Source::listingNumber) {
    static_assert(value.listingNumber == &SheetInputs::recordNumber || value.listingNumber == &SheetInputs::userCount);
    return putNumber<K>(image, value.listingNumber == &SheetInputs::recordNumber ? in.recordNumber : in.userCount,
                        widened);
  } else if constexpr (fill.form == Form::number) {
    static_assert(value.source == Source::recordNumber);
    constexpr NumberField field = numberFieldOf(value.recordNumber);
    return putHeldNumber<K>(image, in.bytes, field, widened);
  } else if constexpr (fill.form == Form::byteOfCode) {
    constexpr NumberField field = numberFieldOf(value.recordNumber);
    static_assert(value.source == Source::recordNumber && field.width == 2);
    const std::int32_t code = rawNumber(in.bytes, field);
    if (code < 0 || code > 255) return false;
    const char byte = static_cast<char>(static_cast<unsigned char>(code));
    putText<K>(image, {&byte, 1});
    return true;
  } else {
    constexpr NumberField field = numberFieldOf(value.recordNumber);
    static_assert(fill.form == Form::kilobytes && value.source == Source::recordNumber && field.width == 4);
    const std::int32_t bytes = rawNumber(in.bytes, field);
    // Held in single precision: from 2^31 - 64 on it rounds to 2^31, which
    // no 32-bit integer holds.
    if (bytes >= 2147483584) return false;
    const auto whole = static_cast<std::int32_t>(toSingle(bytes));
    putInt32<K>(image, whole / 1024, widened);
    return true;
  }
}

template <std::size_t... K>
[[gnu::always_inline]] inline bool putRawSlots(std::uint8_t* image, const RawInputs& in, Widened& widened,
                                               std::index_sequence<K...>) {
  return (putRawSlot<K>(image, in, widened) && ...);
}

}  // namespace

CompiledSheet::CompiledSheet(std::string_view title) : title_(title) {
  // Step 2170: five blanks, the title, five blanks, the date (blank here).
  heading_ = "     ";
  heading_.append(title);
  heading_.append("     ");
  heading_.append(dateTextLength, ' ');
  heading_.append("\r\n");
  lineStarts_[0] = {0, sheet::headingStep};
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    lineStarts_[l + 1] = {static_cast<std::uint32_t>(heading_.size() + body.lineStart[l]), bodyLine(l).label};
  }
  bodySize_ = body.image.size();
  maxBytes_ = heading_.size() + body.image.size() + numberSlots() * sizeof(TooWide::bytes);
}

bool CompiledSheet::write(const UserRecord& record, const SheetValues& values, float recordNumber, float userCount,
                          host::Clock& clock, host::Date& date, BlockBuffer& block) const {
  std::uint8_t* const room = block.spaceBehindHeld(maxBytes_);
  enterStep(sheet::headingStep);
  date = clock.today();
  if (room == nullptr) return false;

  // Step 2170, the heading.
  const std::size_t headingLength = heading_.size();
  std::memcpy(room, heading_.data(), headingLength);
  std::uint8_t* const dateText = room + headingLength - 2 - dateTextLength;
  writeDate(dateText, date.month, date.day, date.year);

  // Steps 2180 to 2390.
  std::uint8_t* const image = room + headingLength;
  std::memcpy(image, body.image.data(), bodySize_);
  Widened widened;
  if (!putSlots(image, {record, values, recordNumber, userCount}, widened,
                std::make_index_sequence<body.slots.size()>())) {
    return false;
  }
  appendLaidOut(room, heading_.size(), lineStarts_, widened, block);
  return true;
}

bool CompiledSheet::writeFromRecordBytes(std::span<const std::uint8_t, userRecordLength> bytes, float recordNumber,
                                         float userCount, host::Clock& clock, BlockBuffer& block) {
  std::uint8_t* const room = block.spaceBehindHeld(maxBytes_);
  if (room == nullptr) return false;

  // Steps 2180 to 2390, from the record's bytes.
  const std::size_t headingLength = heading_.size();
  std::uint8_t* const image = room + headingLength;
  std::memcpy(image, body.image.data(), bodySize_);
  Widened widened;
  if (!putRawSlots(image, {bytes, recordNumber, userCount}, widened, std::make_index_sequence<body.slots.size()>())) {
    return false;
  }

  // Step 2170, the heading, with the date read now that the sheet will be
  // written.
  enterStep(sheet::headingStep);
  const host::Date date = clock.today();
  if (date.day != headingDate_.day || date.month != headingDate_.month || date.year != headingDate_.year) {
    writeDate(heading_.data() + headingLength - 2 - dateTextLength, date.month, date.day, date.year);
    headingDate_ = date;
  }
  std::memcpy(room, heading_.data(), headingLength);
  appendLaidOut(room, heading_.size(), lineStarts_, widened, block);
  return true;
}

}  // namespace kestrane
