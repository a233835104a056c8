#include "sheet/compiled_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/decimal.h"
#include "base/failure.h"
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
static_assert(bodyLineCount + 1 == CompiledSheet::sheetLines);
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

// Line L of the table in the image (L from 1): where it starts and how long
// it is with its CR LF.
template <std::size_t L>
inline constexpr std::size_t lineStartOf = body.lineStart[L - 1];
template <std::size_t L>
inline constexpr std::size_t lineSizeOf = sheetLines[L].text.size() + 2;

// Slot S of line L of the table, with its offset counted from its line's
// first byte.
template <std::size_t L, std::size_t S>
inline constexpr Slot slotOf = {static_cast<std::uint16_t>(body.slots[body.firstSlot[L] + S].offset - lineStartOf<L>),
                                body.slots[body.firstSlot[L] + S].width, body.slots[body.firstSlot[L] + S].kind};

// The most a sheet can grow by its numbers too wide for their slots: "%", a
// sign and ten digits in each.
constexpr std::size_t mostGrowth() {
  std::size_t growth = 0;
  for (const Slot& slot : body.slots) {
    if (slot.kind == SlotKind::number && slot.width < 12) growth += 12 - slot.width;
  }
  return growth;
}

// ---- laying out -------------------------------------------------------------

// The writer of the sheet's walk that lays the sheet out line by line in the
// room behind the bytes the block holds: each line copied from the image,
// each value written into its slot. A number too wide for its slot moves the
// rest of its line right by what it needs more.
class ImageWriter {
 public:
  ImageWriter(std::uint8_t* room, std::size_t headingLength)
      : room_(room), cursor_(room + headingLength), line_(cursor_) {}

  // The heading is put in front once the sheet is laid out.
  template <std::size_t L>
  bool heading() {
    starts_[L] = {0, sheetLines[L].label};
    return true;
  }
  template <std::size_t L>
  bool plain() {
    startLine<L>();
    return true;
  }
  template <std::size_t L>
  void beginLine() {
    startLine<L>();
  }

  // A text slot shows the text's first bytes up to its width; the blanks
  // that fill a shorter text are in the image already.
  template <std::size_t L, std::size_t S>
  bool putText(std::string_view text) {
    constexpr Slot slot = slotOf<L, S>;
    static_assert(slot.kind == SlotKind::text && slot.width <= 32);
    copyShort(line_ + shift_ + slot.offset, text.data(), std::min<std::size_t>(text.size(), slot.width));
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

  std::size_t length() const { return static_cast<std::size_t>(cursor_ - room_); }
  const std::array<BlockBuffer::StepStart, CompiledSheet::sheetLines>& starts() const { return starts_; }

 private:
  template <std::size_t L>
  void startLine() {
    line_ = cursor_;
    shift_ = 0;
    copyFixed<lineSizeOf<L>>(line_, body.image.data() + lineStartOf<L>);
    starts_[L] = {static_cast<std::uint32_t>(line_ - room_), sheetLines[L].label};
    cursor_ += lineSizeOf<L>;
  }

  // Right-aligned behind the blanks of the image when it fits; otherwise in
  // its "%" form, the rest of the line moved right.
  template <std::size_t L, std::size_t S>
  void putDigits(bool negative, std::uint32_t magnitude) {
    constexpr Slot slot = slotOf<L, S>;
    static_assert(slot.kind == SlotKind::number);
    if (fitsNumberSlot(negative, magnitude, slot.width)) {
      // What fits has at most as many digits as the slot is wide.
      constexpr int mostDigits = slot.width < 10 ? slot.width : 10;
      std::uint8_t* const first = writeDigits<mostDigits>(magnitude, line_ + shift_ + slot.offset + slot.width);
      if (negative) first[-1] = '-';
      return;
    }
    char rendering[16];
    char* const end = rendering + sizeof rendering;
    char* first = writeDigits(magnitude, end);
    if (negative) *--first = '-';
    first = renderNumberSlot(first, end, slot.width);
    const auto length = static_cast<std::size_t>(end - first);
    std::uint8_t* const at = line_ + shift_ + slot.offset;
    constexpr std::size_t rest = lineSizeOf<L> - slot.offset - slot.width;
    std::memmove(at + length, at + slot.width, rest);
    copyShort(at, first, length);
    shift_ += length - slot.width;
    cursor_ += length - slot.width;
  }

  std::uint8_t* room_;
  std::uint8_t* cursor_;   // behind the last line begun
  std::uint8_t* line_;     // the line being written
  std::size_t shift_ = 0;  // what the numbers too wide have moved the rest of the line by
  // Each line's start, filled as the lines begin.
  std::array<BlockBuffer::StepStart, CompiledSheet::sheetLines> starts_;
};

}  // namespace

CompiledSheet::CompiledSheet(std::string_view title) : title_(title) {
  // Step 2170, with the date blank until the first sheet is laid out.
  const std::string blankDate(dateTextLength, ' ');
  for (std::string_view piece : headingPieces(title, blankDate)) heading_.append(piece);
  heading_.append("\r\n");
  maxBytes_ = heading_.size() + body.image.size() + mostGrowth();
}

template <typename Source>
bool CompiledSheet::layOutFrom(const Source& source, host::Clock& clock, BlockBuffer& block) {
  std::uint8_t* const room = block.spaceBehindHeld(maxBytes_);
  if (room == nullptr) return false;

  // Steps 2180 to 2390.
  const std::size_t headingLength = heading_.size();
  ImageWriter writer(room, headingLength);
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
  block.appendRun(writer.length(), writer.starts());
  return true;
}

bool CompiledSheet::layOut(const DecodedSource& source, host::Clock& clock, BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

bool CompiledSheet::layOut(const RecordBytesSource& source, host::Clock& clock, BlockBuffer& block) {
  return layOutFrom(source, clock, block);
}

}  // namespace kestrane::sheet
