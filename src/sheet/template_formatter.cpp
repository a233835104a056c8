#include "sheet/template_formatter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "flow/failure.h"

namespace kestrane {

namespace {

constexpr char blanks[64] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Room for the digits of any finite single-precision value (at most 39).
constexpr std::size_t digitRoom = 40;

// Writes the decimal digits of `magnitude` so that they end at `end`;
// returns where they begin. Zero is the single digit 0.
template <typename Unsigned>
char* digitsOf(Unsigned magnitude, char* end) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return p;
}

// The index of the first byte from `from` on that can begin a slot ("!",
// "#" or a backslash), or `length` if there is none. Templates are mostly
// literal text, so eight bytes are tested at a time.
std::size_t nextSlotByte(const char* t, std::size_t from, std::size_t length) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    // The high bit of each zero byte of v; bits above the first zero byte
    // may be set spuriously, but the lowest set bit is exact.
    auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    for (; i + 8 <= length; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, t + i, 8);
      // "!" (0x21) and "#" (0x23) differ only in bit 1.
      const std::uint64_t found = zeroBytes((word | ones * 0x02) ^ (ones * 0x23)) | zeroBytes(word ^ (ones * 0x5C));
      if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; i < length; ++i) {
    const char c = t[i];
    if (c == '!' || c == '#' || c == '\\') return i;
  }
  return length;
}

}  // namespace

TemplateFormatter::TemplateFormatter(LineSink& sink, std::string_view templateText)
    : sink_(sink), length_(templateText.size()) {
  if (length_ <= inlineCapacity) {
    if (length_ != 0) std::memcpy(inlineCopy_, templateText.data(), length_);
  } else {
    longCopy_.assign(templateText);
  }
}

void TemplateFormatter::writeLiteral(std::size_t from, std::size_t to) {
  if (to > from) sink_.writeText({templateData() + from, to - from});
}

void TemplateFormatter::writeBlanks(std::size_t count) {
  while (count != 0) {
    std::size_t piece = std::min(count, sizeof blanks);
    sink_.writeText({blanks, piece});
    count -= piece;
  }
}

void TemplateFormatter::scanToNextSlot() {
  const char* t = templateData();
  const std::size_t start = scanPosition_;
  for (std::size_t i = nextSlotByte(t, start, length_); i < length_; i = nextSlotByte(t, i + 1, length_)) {
    const char c = t[i];
    if (c == '!') {
      writeLiteral(start, i);
      pending_ = SlotKind::text;
      pendingWidth_ = 1;
      scanPosition_ = i + 1;
      return;
    }
    if (c == '#') {
      std::size_t end = i;
      while (end < length_ && t[end] == '#') ++end;
      writeLiteral(start, i);
      scanPosition_ = end;
      if (end - i > maxNumberWidth) raiseError(error::illegalFunctionCall);
      pending_ = SlotKind::number;
      pendingWidth_ = end - i;
      return;
    }
    if (c == '\\') {
      std::size_t end = i + 1;
      while (end < length_ && t[end] == ' ') ++end;
      if (end < length_ && t[end] == '\\') {
        writeLiteral(start, i);
        pending_ = SlotKind::text;
        pendingWidth_ = end - i + 1;
        scanPosition_ = end + 1;
        return;
      }
      // A backslash without its closing partner is an ordinary byte.
    }
  }
  writeLiteral(start, length_);
  scanPosition_ = length_;
  pending_ = SlotKind::none;
}

void TemplateFormatter::takeSlot(SlotKind kind) {
  if (pending_ == SlotKind::none) {
    // A new pass from the first byte; if it finds no slot the template has
    // none, and the item has nowhere to go.
    scanPosition_ = 0;
    scanToNextSlot();
    if (pending_ == SlotKind::none) raiseError(error::illegalFunctionCall);
  }
  if (pending_ != kind) raiseError(error::typeMismatch);
}

void TemplateFormatter::finishItem(LineMark mark) {
  pending_ = SlotKind::none;
  scanToNextSlot();
  if (mark == LineMark::endsLine) sink_.writeLineEnd();
}

void TemplateFormatter::writeNumberSlot(bool negative, const char* digits, std::size_t digitCount) {
  // Width at most 24, "%", sign and at most 39 digits: all fit.
  char rendering[maxNumberWidth + 2 + digitRoom];
  const std::size_t used = digitCount + (negative ? 1 : 0);
  char* p = rendering;
  if (used <= pendingWidth_) {
    std::memset(p, ' ', pendingWidth_ - used);
    p += pendingWidth_ - used;
  } else {
    // Too wide for the slot: marked with "%" and shown in full, however far
    // it reaches past the slot.
    *p++ = '%';
  }
  if (negative) *p++ = '-';
  std::memcpy(p, digits, digitCount);
  p += digitCount;
  sink_.writeText({rendering, static_cast<std::size_t>(p - rendering)});
}

void TemplateFormatter::putText(std::string_view text, LineMark mark) {
  takeSlot(SlotKind::text);
  const std::size_t shown = std::min(text.size(), pendingWidth_);
  if (shown != 0) sink_.writeText(text.substr(0, shown));
  writeBlanks(pendingWidth_ - shown);
  finishItem(mark);
}

void TemplateFormatter::putNumber(float value, LineMark mark) {
  takeSlot(SlotKind::number);
  // Infinity and NaN have no digits to show; no held value of the board's
  // files can become one.
  if (!std::isfinite(value)) raiseError(error::overflow);
  const bool negative = value < 0;
  // Whole values pass unchanged; a fraction is rounded, halves away from zero.
  const float magnitude = std::round(std::fabs(value));
  char buffer[digitRoom];
  char* end = buffer + digitRoom;
  char* first;
  if (magnitude < 4294967296.0f) {
    first = digitsOf(static_cast<std::uint32_t>(magnitude), end);
  } else if (magnitude < 18446744073709551616.0f) {
    first = digitsOf(static_cast<std::uint64_t>(magnitude), end);
  } else {
    // Every finite single-precision value is below 2^128.
    __extension__ typedef unsigned __int128 Wide;
    first = digitsOf(static_cast<Wide>(magnitude), end);
  }
  writeNumberSlot(negative, first, static_cast<std::size_t>(end - first));
  finishItem(mark);
}

void TemplateFormatter::putInt32(std::int32_t value, LineMark mark) {
  takeSlot(SlotKind::number);
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char buffer[digitRoom];
  char* end = buffer + digitRoom;
  char* first = digitsOf(magnitude, end);
  writeNumberSlot(negative, first, static_cast<std::size_t>(end - first));
  finishItem(mark);
}

}  // namespace kestrane
