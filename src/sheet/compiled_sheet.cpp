#include "sheet/compiled_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/decimal.h"
#include "base/failure.h"
#include "base/long_copy.h"
#include "base/short_copy.h"
#include "sheet/number_slot.h"
#include "sheet/sheet_lines.h"
#include "sheet/sheet_rules.h"
#include "sheet/sheet_walk.h"
#include "sheet/template_grammar.h"

namespace kestrane::sheet {

namespace {

// ---- the lines below the heading, compiled when the program is built ------

enum class SlotKind : std::uint8_t { text, number };

struct Slot {
  std::uint16_t offset;  // in the image of the 22 lines
  std::uint16_t width;
  SlotKind kind;
};

// The lines below the heading: the sheet's table from its second line on.
constexpr std::size_t bodyLineCount = sheetLineCount - 1;
static_assert(bodyLineCount + 1 == CompiledSheet::lineCount);
constexpr const SheetLine& bodyLine(std::size_t l) { return sheetLines[l + 1]; }

constexpr std::size_t countSlots() {
  std::size_t count = 0;
  for (const SheetLine& line : sheetLines) count += line.fillCount;
  return count;
}

constexpr std::size_t bodySize() {
  std::size_t size = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) size += bodyLine(l).text.size() + 2;
  return size;
}

struct Body {
  std::array<std::uint8_t, bodySize()> image{};
  // The slots in sheet order.
  std::array<Slot, countSlots()> slots{};
  std::array<std::uint16_t, bodyLineCount> lineStart{};
  // The index in `slots` of the first slot of each line of the table.
  std::array<std::uint16_t, sheetLineCount> firstSlot{};
};

constexpr Body compileBody() {
  Body body{};
  std::size_t at = 0;
  std::size_t slot = 0;
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    const std::string_view t = bodyLine(l).text;
    body.lineStart[l] = static_cast<std::uint16_t>(at);
    body.firstSlot[l + 1] = static_cast<std::uint16_t>(slot);
    for (std::size_t i = 0; i < t.size();) {
      const FoundSlot f = slotAt(t, i);
      if (!f.found()) {
        body.image[at + i] = static_cast<std::uint8_t>(t[i]);
      } else {
        if (f.kind == FoundSlot::Kind::tooWide) throw "a number slot of the sheet is too wide";
        const SlotKind kind = f.kind == FoundSlot::Kind::number ? SlotKind::number : SlotKind::text;
        body.slots[slot++] = {static_cast<std::uint16_t>(at + i), static_cast<std::uint16_t>(f.width), kind};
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

// Slot S of line L of the table, in the image.
template <std::size_t L, std::size_t S>
inline constexpr Slot slotOf = body.slots[body.firstSlot[L] + S];

constexpr std::size_t numberSlots() {
  std::size_t count = 0;
  for (const Slot& slot : body.slots) count += slot.kind == SlotKind::number;
  return count;
}

// ---- laying out -------------------------------------------------------------

// The code table of the text in slot S of line L.
template <std::size_t L, std::size_t S>
constexpr CodeTable codeTableOf() {
  for (const CodedText& coded : codedTexts) {
    if (coded.text == slotFill<L, S>.value.preparedText) return coded.table;
  }
  throw "not a code's text";
}

// The four texts of a code table as a slot of `Width` shows them: cut to its
// width, or filled out with blanks.
template <std::size_t Width>
constexpr std::array<std::array<char, Width>, 4> paddedCodeTexts(const CodeTable& table) {
  std::array<std::array<char, Width>, 4> padded{};
  for (std::size_t t = 0; t < 4; ++t) {
    const std::string_view text = table.text(t);
    for (std::size_t i = 0; i < Width; ++i) padded[t][i] = i < text.size() ? text[i] : ' ';
  }
  return padded;
}

// A number too wide for its slot, put in its "%" form once every slot is
// filled: "%", the sign and the digits (at most 1 + 1 + 10 bytes), standing
// at the end of `bytes`.
struct TooWide {
  std::uint16_t at;   // the slot's offset in the image
  std::uint8_t line;  // the line of the table it stands in
  std::uint8_t width;
  std::uint8_t length;
  char bytes[16];
};

struct Widened {
  std::array<TooWide, numberSlots()> numbers;
  std::size_t count = 0;
  std::size_t growth = 0;  // what they need more than their slots, together
};

// The writer of the sheet's walk that lays the values out in the image, each
// in its slot, at a place known when the program is built. The numbers too
// wide for their slots are kept aside and put in once the sheet is laid out.
class ImageWriter {
 public:
  explicit ImageWriter(std::uint8_t* image) : image_(image) {}

  // The heading is put in front once the sheet is laid out, and the other
  // lines stand in the image.
  template <std::size_t L>
  bool heading() {
    return true;
  }
  template <std::size_t L>
  bool plain() {
    return true;
  }
  template <std::size_t L>
  void beginLine() {}

  // A text slot shows the text's first bytes up to its width; the blanks
  // that fill a shorter text are in the image already.
  template <std::size_t L, std::size_t S>
  bool putText(std::string_view text) {
    constexpr Slot slot = slotOf<L, S>;
    static_assert(slot.kind == SlotKind::text && slot.width <= 32);
    if constexpr (slot.width == 1) {
      // An initial slot: the first byte, or its blank for an empty text.
      if (!text.empty()) image_[slot.offset] = static_cast<std::uint8_t>(text.front());
    } else {
      copyShort(image_ + slot.offset, text.data(), std::min<std::size_t>(text.size(), slot.width));
    }
    return true;
  }

  // A code's text goes in by one copy of the slot's width, from the texts of
  // its table cut or filled out for the slot when the program is built.
  template <std::size_t L, std::size_t S>
  bool putText(CodeChoice code) {
    constexpr Slot slot = slotOf<L, S>;
    static constexpr auto padded = paddedCodeTexts<slot.width>(codeTableOf<L, S>());
    std::memcpy(image_ + slot.offset, padded[code.index].data(), slot.width);
    return true;
  }

  // False for a value that is not a whole number of magnitude below 2^32 (a
  // fraction, a larger magnitude, infinity or NaN).
  template <std::size_t L, std::size_t S>
  bool putNumber(float value) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < 4294967296.0f)) return false;
    const auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) != magnitude) return false;
    putDigits<L, S>(value < 0, whole);
    return true;
  }
  // A held value of the record's bytes, a whole number of magnitude 2^31 at
  // most.
  template <std::size_t L, std::size_t S>
  bool putNumber(HeldWhole held) {
    const bool negative = held.value < 0;
    putDigits<L, S>(negative, static_cast<std::uint32_t>(negative ? -held.value : held.value));
    return true;
  }

  template <std::size_t L, std::size_t S>
  bool putInt32(std::int32_t value) {
    const bool negative = value < 0;
    putDigits<L, S>(negative, negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value));
    return true;
  }

  // A value that fails at its step: the template formatter writes the sheet
  // and meets the failure where it belongs.
  bool refuse(ErrorCode) { return false; }

  const Widened& widened() const { return widened_; }

 private:
  // Right-aligned behind the blanks of the image when it fits; otherwise kept
  // aside in its "%" form.
  template <std::size_t L, std::size_t S>
  void putDigits(bool negative, std::uint32_t magnitude) {
    constexpr Slot slot = slotOf<L, S>;
    static_assert(slot.kind == SlotKind::number);
    if (fitsNumberSlot(negative, magnitude, slot.width)) {
      // What fits has at most as many digits as the slot is wide.
      constexpr int mostDigits = slot.width < 10 ? slot.width : 10;
      std::uint8_t* const first = writeDigits<mostDigits>(magnitude, image_ + slot.offset + slot.width);
      if (negative) first[-1] = '-';
    } else {
      widen<slot.width>(L, slot.offset, negative, magnitude);
    }
  }

  // A number too wide for a slot of `Width` has that many digits at least
  // (with its sign, one more).
  template <std::size_t Width>
  void widen(std::size_t line, std::uint16_t offset, bool negative, std::uint32_t magnitude) {
    TooWide& w = widened_.numbers[widened_.count++];
    char* const end = w.bytes + sizeof w.bytes;
    constexpr int fewestDigits = Width < 10 ? static_cast<int>(Width) : 10;
    char* first = writeDigits<10, fewestDigits>(magnitude, end);
    if (negative) *--first = '-';
    first = renderNumberSlot(first, end, Width);
    w.at = offset;
    w.line = static_cast<std::uint8_t>(line);
    w.width = static_cast<std::uint8_t>(Width);
    w.length = static_cast<std::uint8_t>(end - first);
    widened_.growth += w.length - w.width;
  }

  std::uint8_t* image_;
  Widened widened_;
};

// Puts the numbers too wide for their slots into the sheet laid out in
// `room` (a heading of `headingLength` bytes and the image) and moves what
// stands behind each right by what it and the numbers before it need more:
// from the last number to the first, the bytes between it and the next move
// once, to their place, and the number goes in in front of them. The lines
// behind a number move by as much in `starts`.
void putInTooWide(std::uint8_t* room, std::size_t headingLength, const Widened& widened,
                  CompiledSheet::LineStarts& starts) {
  std::size_t growth = widened.growth;
  std::size_t segmentEnd = headingLength + body.image.size();
  for (std::size_t i = widened.count; i-- > 0;) {
    const TooWide& w = widened.numbers[i];
    const std::size_t at = headingLength + w.at;
    const std::size_t behind = at + w.width;
    std::memmove(room + behind + growth, room + behind, segmentEnd - behind);
    growth -= w.length - w.width;
    copyShort(room + at + growth, w.bytes + sizeof w.bytes - w.length, w.length);
    segmentEnd = at;
  }
  std::size_t moved = 0;
  std::size_t line = widened.numbers[0].line + 1u;
  for (std::size_t i = 0; i < widened.count; ++i) {
    moved += widened.numbers[i].length - widened.numbers[i].width;
    const std::size_t untilLine = i + 1 < widened.count ? widened.numbers[i + 1].line + 1u : starts.size();
    for (; line < untilLine; ++line) starts[line].offset += static_cast<std::uint32_t>(moved);
  }
}

}  // namespace

CompiledSheet::CompiledSheet(std::string_view title) : title_(title) {
  // Step 2170, with the date blank until the first sheet is laid out.
  const std::string blankDate(dateTextLength, ' ');
  for (std::string_view piece : headingPieces(title, blankDate)) heading_.append(piece);
  heading_.append("\r\n");
  lineStarts_[0] = {0, headingStep};
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    lineStarts_[l + 1] = {static_cast<std::uint32_t>(heading_.size() + body.lineStart[l]), bodyLine(l).label};
  }
  maxBytes_ = heading_.size() + body.image.size() + numberSlots() * sizeof(TooWide::bytes);
}

template <typename Source>
bool CompiledSheet::layOutFrom(const Source& source, host::Clock& clock, BlockBuffer& block) {
  std::uint8_t* const room = block.spaceBehindHeld(maxBytes_);
  if (room == nullptr) return false;

  // Steps 2180 to 2390.
  const std::size_t headingLength = heading_.size();
  std::uint8_t* const image = room + headingLength;
  copyLong(image, body.image.data(), body.image.size());
  ImageWriter writer(image);
  if (!walkSheet(writer, source)) return false;

  // Step 2170, the heading, with the date read now that the sheet will be
  // written.
  enterStep(headingStep);
  const host::Date date = clock.today();
  if (date.day != headingDate_.day || date.month != headingDate_.month || date.year != headingDate_.year) {
    writeDate(heading_.data() + headingLength - 2 - dateTextLength, date.month, date.day, date.year);
    headingDate_ = date;
  }
  std::memcpy(room, heading_.data(), headingLength);
  const Widened& widened = writer.widened();
  if (widened.count == 0) {
    block.appendRun(headingLength + body.image.size(), lineStarts_);
    return true;
  }
  LineStarts starts = lineStarts_;
  putInTooWide(room, headingLength, widened, starts);
  block.appendRun(headingLength + body.image.size() + widened.growth, starts);
  return true;
}

bool CompiledSheet::layOut(const DecodedSource& source, host::Clock& clock, BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

bool CompiledSheet::layOut(const RecordBytesSource& source, host::Clock& clock, BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

}  // namespace kestrane::sheet
