#include "sheet/template_formatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/decimal.h"
#include "base/failure.h"
#include "sheet/number_slot.h"

namespace kestrane::sheet {

namespace {

constexpr char blanks[64] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Room for a number slot's rendering: blanks for the widest slot, or "%",
// then a sign and the digits of any finite single-precision value (at most 39).
constexpr std::size_t renderingRoom = maxNumberWidth + 2 + 39;

}  // namespace

TemplateLayout::TemplateLayout(std::string_view templateText) : text_(templateText) {
  const std::string_view t = text_;
  for (std::size_t i = 0; i < t.size();) {
    const FoundSlot found = slotAt(t, i);
    using Kind = FoundSlot::Kind;
    if (found.kind == Kind::tooWide) {
      // Refused when reached: what lies behind it is never written.
      slots_.push_back({i, found.end, SlotKind::tooWide, found.width});
      return;
    }
    if (found.found()) {
      slots_.push_back({i, found.end, found.kind == Kind::number ? SlotKind::number : SlotKind::text, found.width});
    }
    i = found.end;
  }
  slots_.push_back({t.size(), t.size(), SlotKind::none, 0});
}

TemplateFormatter::TemplateFormatter(console::LineSink& sink, std::string_view templateText)
    : sink_(sink),
      ownLayout_(std::in_place, templateText),
      text_(ownLayout_->text_.data()),
      firstSlot_(ownLayout_->slots_.data()),
      nextSlot_(firstSlot_) {}

TemplateFormatter::TemplateFormatter(console::LineSink& sink, const TemplateLayout& layout)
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
  if (slot.kind == SlotKind::tooWide) base::raiseError(base::error::illegalFunctionCall);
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
    if (pending_ == SlotKind::none) base::raiseError(base::error::illegalFunctionCall);
  }
  if (pending_ != kind) base::raiseError(base::error::typeMismatch);
}

void TemplateFormatter::finishItem(console::LineMark mark) {
  pending_ = SlotKind::none;
  scanToNextSlot();
  if (mark == console::LineMark::endsLine) sink_.writeLineEnd();
}

void TemplateFormatter::writeNumberSlot(bool negative, char* digits, char* end) {
  // The digits stand at the end of the rendering's room; the sign and the
  // blanks go in front of them, so the rendering is never copied.
  char* first = digits;
  if (negative) *--first = '-';
  first = renderNumberSlot(first, end, pendingWidth_);
  sink_.writeText({first, static_cast<std::size_t>(end - first)});
}

void TemplateFormatter::putText(std::string_view text, console::LineMark mark) {
  takeSlot(SlotKind::text);
  const std::size_t shown = std::min(text.size(), pendingWidth_);
  if (shown != 0) sink_.writeText(text.substr(0, shown));
  writeBlanks(pendingWidth_ - shown);
  finishItem(mark);
}

void TemplateFormatter::putNumber(float value, console::LineMark mark) {
  takeSlot(SlotKind::number);
  // Infinity and NaN have no digits to show; no held value of the board's
  // files can become one.
  if (!std::isfinite(value)) base::raiseError(base::error::overflow);
  const bool negative = value < 0;
  // Whole values pass unchanged; a fraction is rounded, halves away from zero.
  const float magnitude = std::round(std::fabs(value));
  char rendering[renderingRoom];
  char* end = rendering + renderingRoom;
  char* first;
  if (magnitude < 4294967296.0f) {
    first = base::writeDigits(static_cast<std::uint32_t>(magnitude), end);
  } else {
    first = base::writeWholeDigits(magnitude, end);
  }
  writeNumberSlot(negative, first, end);
  finishItem(mark);
}

void TemplateFormatter::putInt32(std::int32_t value, console::LineMark mark) {
  takeSlot(SlotKind::number);
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char rendering[renderingRoom];
  char* end = rendering + renderingRoom;
  char* first = base::writeDigits(magnitude, end);
  writeNumberSlot(negative, first, end);
  finishItem(mark);
}

}  // namespace kestrane::sheet
