#include "sheet/template_formatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/decimal.h"
#include "base/failure.h"
#include "base/whole_float_digits.h"

namespace kestrane {

namespace {

constexpr char blanks[64] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Room for a number slot's rendering: blanks for the widest slot, or "%",
// then a sign and the digits of any finite single-precision value (at most 39).
constexpr std::size_t renderingRoom = TemplateFormatter::maxNumberWidth + 2 + 39;

// The index of the first byte from `from` on that can begin a slot ("!",
// "#" or a backslash), or `length` if there is none.
std::size_t nextSlotByte(std::string_view t, std::size_t from) {
  const std::size_t found = t.find_first_of("!#\\", from);
  return found == std::string_view::npos ? t.size() : found;
}

}  // namespace

TemplateLayout::TemplateLayout(std::string_view templateText) : text_(templateText) {
  const std::string_view t = text_;
  const std::size_t length = t.size();
  for (std::size_t i = nextSlotByte(t, 0); i < length; i = nextSlotByte(t, i + 1)) {
    const char c = t[i];
    if (c == '!') {
      slots_.push_back({i, i + 1, SlotKind::text, 1});
      continue;
    }
    if (c == '#') {
      std::size_t end = i;
      while (end < length && t[end] == '#') ++end;
      if (end - i > TemplateFormatter::maxNumberWidth) {
        // Refused when reached: what lies behind it is never written.
        slots_.push_back({i, end, SlotKind::tooWide, end - i});
        return;
      }
      slots_.push_back({i, end, SlotKind::number, end - i});
      i = end - 1;
      continue;
    }
    // A backslash, with blanks and a closing backslash behind it; without
    // its closing partner it is an ordinary byte.
    std::size_t end = i + 1;
    while (end < length && t[end] == ' ') ++end;
    if (end < length && t[end] == '\\') {
      slots_.push_back({i, end + 1, SlotKind::text, end - i + 1});
      i = end;
    }
  }
  slots_.push_back({length, length, SlotKind::none, 0});
}

TemplateFormatter::TemplateFormatter(LineSink& sink, std::string_view templateText)
    : sink_(sink),
      ownLayout_(std::in_place, templateText),
      text_(ownLayout_->text_.data()),
      firstSlot_(ownLayout_->slots_.data()),
      nextSlot_(firstSlot_) {}

TemplateFormatter::TemplateFormatter(LineSink& sink, const TemplateLayout& layout)
    : sink_(sink), text_(layout.text_.data()), firstSlot_(layout.slots_.data()), nextSlot_(firstSlot_) {}

void TemplateFormatter::writeLiteral(std::size_t from, std::size_t to) {
  if (to > from) sink_.writeText({text_ + from, to - from});
}

void TemplateFormatter::writeBlanks(std::size_t count) {
  while (count != 0) {
    std::size_t piece = std::min(count, sizeof blanks);
    sink_.writeText({blanks, piece});
    count -= piece;
  }
}

void TemplateFormatter::scanToNextSlot() {
  const TemplateLayout::Slot& slot = *nextSlot_;
  writeLiteral(scanPosition_, slot.start);
  scanPosition_ = slot.end;
  if (slot.kind == SlotKind::tooWide) raiseError(error::illegalFunctionCall);
  if (slot.kind != SlotKind::none) ++nextSlot_;
  pending_ = slot.kind;
  pendingWidth_ = slot.width;
}

void TemplateFormatter::takeSlot(SlotKind kind) {
  if (pending_ == SlotKind::none) {
    // A new pass from the first byte; if it finds no slot the template has
    // none, and the item has nowhere to go.
    scanPosition_ = 0;
    nextSlot_ = firstSlot_;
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

void TemplateFormatter::writeNumberSlot(bool negative, char* digits, char* end) {
  // The digits stand at the end of the rendering's room; the sign and the
  // blanks go in front of them, so the rendering is never copied.
  char* first = digits;
  if (negative) *--first = '-';
  const auto used = static_cast<std::size_t>(end - first);
  if (used <= pendingWidth_) {
    first -= pendingWidth_ - used;
    std::memset(first, ' ', pendingWidth_ - used);
  } else {
    // Too wide for the slot: marked with "%" and shown in full, however far
    // it reaches past the slot.
    *--first = '%';
  }
  sink_.writeText({first, static_cast<std::size_t>(end - first)});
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
  char rendering[renderingRoom];
  char* end = rendering + renderingRoom;
  char* first;
  if (magnitude < 4294967296.0f) {
    first = writeDigits(static_cast<std::uint32_t>(magnitude), end);
  } else if (magnitude < 18446744073709551616.0f) {
    first = writeDigits(static_cast<std::uint64_t>(magnitude), end);
  } else {
    // Every finite single-precision value is below 2^128.
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    first = writeDigits(static_cast<Wide>(magnitude), end);
#else
    first = writeLargeWholeDigits(magnitude, end);
#endif
  }
  writeNumberSlot(negative, first, end);
  finishItem(mark);
}

void TemplateFormatter::putInt32(std::int32_t value, LineMark mark) {
  takeSlot(SlotKind::number);
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char rendering[renderingRoom];
  char* end = rendering + renderingRoom;
  char* first = writeDigits(magnitude, end);
  writeNumberSlot(negative, first, end);
  finishItem(mark);
}

}  // namespace kestrane
