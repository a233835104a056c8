#include "sheet/compiled_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/decimal.h"
#include "base/failure.h"
#include "base/fixed_copy.h"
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

// Every line below the heading, with its CR LF.
constexpr std::size_t lineLength = sheetWidth + 2;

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

// The most a number's "%" form is longer than its slot: "%", the sign and
// ten digits in a slot of one byte.
constexpr std::size_t mostGrowth = 1 + 1 + 10 - 1;

// The writer of the sheet's walk that copies each line of the image to its
// place as the walk reaches it and lays the values out in it, each in its
// slot, at a place known when the program is built. A number too wide for
// its slot goes in in its "%" form there and the rest of its line is copied
// again behind it: the slots and lines that follow, none of them written
// yet, go that much further on. Where each line starts is written into the
// line starts as the line is copied.
class ImageWriter {
 public:
  // The image goes behind a heading of `headingLength` bytes at `room`.
  ImageWriter(std::uint8_t* room, std::size_t headingLength, CompiledSheet::LineStarts& lineStarts)
      : image_(room + headingLength), headingLength_(headingLength), starts_(lineStarts) {}

  // The heading is put in front once the sheet is laid out; every other
  // line is copied from the image when the walk reaches it.
  template <std::size_t L>
  bool heading() {
    return true;
  }
  template <std::size_t L>
  bool plain() {
    copyLine<L>();
    return true;
  }
  template <std::size_t L>
  void beginLine() {
    copyLine<L>();
  }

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
      base::copyShort(image_ + slot.offset, text.data(), std::min<std::size_t>(text.size(), slot.width));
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
  bool refuse(base::ErrorCode) { return false; }

  // What the numbers too wide for their slots made the sheet longer by.
  std::size_t growth() const { return growth_; }

 private:
  // Line L of the table, from the image to its place; the line starts there.
  template <std::size_t L>
  void copyLine() {
    constexpr std::size_t at = body.lineStart[L - 1];
    base::copyFixed<lineLength>(image_ + at, body.image.data() + at);
    starts_[L].offset = static_cast<std::uint32_t>(headingLength_ + at + growth_);
  }

  // Right-aligned behind the blanks of the image when it fits; otherwise in
  // its "%" form.
  template <std::size_t L, std::size_t S>
  void putDigits(bool negative, std::uint32_t magnitude) {
    constexpr Slot slot = slotOf<L, S>;
    static_assert(slot.kind == SlotKind::number);
    if (fitsNumberSlot(negative, magnitude, slot.width)) {
      // What fits has at most as many digits as the slot is wide.
      constexpr int mostDigits = slot.width < 10 ? slot.width : 10;
      std::uint8_t* const first = base::writeDigits<mostDigits>(magnitude, image_ + slot.offset + slot.width);
      if (negative) first[-1] = '-';
    } else {
      widen<L, slot.offset, slot.width>(negative, magnitude);
    }
  }

  // A number too wide for a slot of `Width` has that many digits at least
  // (with its sign, one more).
  template <std::size_t L, std::size_t Offset, std::size_t Width>
  void widen(bool negative, std::uint32_t magnitude) {
    char rendering[16];
    char* const end = rendering + sizeof rendering;
    constexpr int fewestDigits = Width < 10 ? static_cast<int>(Width) : 10;
    char* first = base::writeDigits<10, fewestDigits>(magnitude, end);
    if (negative) *--first = '-';
    first = renderNumberSlot(first, end, Width);
    const auto length = static_cast<std::size_t>(end - first);
    const std::size_t more = length - Width;
    constexpr std::size_t behind = Offset + Width;
    constexpr std::size_t lineEnd = body.lineStart[L - 1] + lineLength;
    base::copyFixed<lineEnd - behind>(image_ + Offset + length, body.image.data() + behind);
    base::copyShort(image_ + Offset, first, length);
    image_ += more;
    growth_ += more;
  }

  // Where byte 0 of the image stands now.
  std::uint8_t* image_;
  std::size_t growth_ = 0;
  std::size_t headingLength_;
  CompiledSheet::LineStarts& starts_;
};

}  // namespace

CompiledSheet::CompiledSheet(std::string_view title) : title_(title) {
  // Step 2170, with the date blank until the first sheet is laid out.
  const std::string blankDate(base::dateTextLength, ' ');
  for (std::string_view piece : headingPieces(title, blankDate)) heading_.append(piece);
  heading_.append("\r\n");
  lineStarts_[0] = {0, headingStep};
  for (std::size_t l = 0; l < bodyLineCount; ++l) {
    lineStarts_[l + 1] = {static_cast<std::uint32_t>(heading_.size() + body.lineStart[l]), bodyLine(l).label};
  }
  maxBytes_ = heading_.size() + body.image.size() + numberSlots() * mostGrowth;
}

// Everything the walk calls is laid out in this one function, so that the
// writer's place in the block and the record's bytes stay in registers
// across the slots: some 270 instructions a record fewer on the benchmark's
// everyday board and 330 on its varied one (callgrind).
template <typename Source>
[[gnu::flatten]] bool CompiledSheet::layOutFrom(const Source& source, host::Clock& clock, console::BlockBuffer& block) {
  std::uint8_t* const room = block.spaceBehindHeld(maxBytes_);
  if (room == nullptr) return false;

  // Steps 2180 to 2390.
  const std::size_t headingLength = heading_.size();
  ImageWriter writer(room, headingLength, lineStarts_);
  // The walk reads the values from a copy of its own, which no byte written
  // into the block can alias, so that what it holds stays in registers: some
  // 35 instructions a record fewer (callgrind, both of the benchmark's boards).
  const Source values = source;
  if (!walkSheet(writer, values)) return false;

  // Step 2170, the heading, with the date read now that the sheet will be
  // written.
  base::enterStep(headingStep);
  const host::Date date = clock.today();
  if (date.day != headingDate_.day || date.month != headingDate_.month || date.year != headingDate_.year) {
    base::writeDate(heading_.data() + headingLength - 2 - base::dateTextLength, date.month, date.day, date.year);
    headingDate_ = date;
  }
  std::memcpy(room, heading_.data(), headingLength);
  block.appendRun(headingLength + body.image.size() + writer.growth(), lineStarts_);
  return true;
}

bool CompiledSheet::layOut(const DecodedSource& source, host::Clock& clock, console::BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

bool CompiledSheet::layOut(const RecordBytesSource& source, host::Clock& clock, console::BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

}  // namespace kestrane::sheet
