#pragma once
// Writes one template line and its values. A template holds literal bytes and
// slots: a text slot "\  \" (width = blanks + 2), an initial slot "!", and a
// number slot of n "#" (template_grammar.h). Items fill the slots from left
// to right; every piece goes to the sink the moment it is known.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_sink.h"
#include "console/plain_print.h"
#include "sheet/template_grammar.h"

namespace kestrane::sheet {

// A template with its slots found. The slots of a template are the same
// every time it is written, so a template written for every record (a sheet
// line) is laid out once and its formatters walk the slots found here
// instead of searching the bytes again for each record.
class TemplateLayout {
 public:
  // The template is copied; a run of "#" that is too long is kept as a slot
  // that is refused when a formatter reaches it.
  explicit TemplateLayout(std::string_view templateText);

 private:
  friend class TemplateFormatter;

  enum class SlotKind : std::uint8_t { none, text, number, tooWide };

  // A slot, or (kind none) the end of the template. The literal bytes before
  // a slot run from the end of the slot before it (or the first byte) to its
  // start.
  struct Slot {
    std::size_t start;
    std::size_t end;  // the first byte behind the slot
    SlotKind kind;
    std::size_t width;
  };

  std::string text_;
  // In template order; the last entry ends the template, or is a slot that
  // is too wide (nothing behind it is ever reached).
  std::vector<Slot> slots_;
};

class TemplateFormatter {
 public:
  // The template is copied; nothing is written yet.
  TemplateFormatter(console::LineSink& sink, std::string_view templateText);
  // A template laid out beforehand; the layout must outlive the formatter.
  TemplateFormatter(console::LineSink& sink, const TemplateLayout& layout);
  TemplateFormatter(const TemplateFormatter&) = delete;
  TemplateFormatter& operator=(const TemplateFormatter&) = delete;

  void putText(std::string_view text, console::LineMark mark);
  void putNumber(float value, console::LineMark mark);
  void putInt32(std::int32_t value, console::LineMark mark);

 private:
  using SlotKind = TemplateLayout::SlotKind;

  // Writes the literal bytes from the scan position up to the next slot,
  // which becomes pending, or up to the end of the template.
  void scanToNextSlot();
  // Makes sure a slot of `kind` is pending for the next item: starts a new
  // pass over the template when none is pending.
  void takeSlot(SlotKind kind);
  // Goes on behind the slot just filled and ends the line if asked to.
  void finishItem(console::LineMark mark);
  void writeLiteral(std::size_t from, std::size_t to);
  void writeBlanks(std::size_t count);
  // The number slot's rendering of the sign and the digits of a magnitude,
  // which stand from `digits` to `end` with room in front of them for the
  // sign and the blanks of the widest slot.
  void writeNumberSlot(bool negative, char* digits, char* end);

  console::LineSink& sink_;
  std::optional<TemplateLayout> ownLayout_;  // for a template given as text
  // The layout's bytes and slots, reached directly: a formatter lives for
  // one line and looks at them for every piece it writes.
  const char* text_;
  const TemplateLayout::Slot* firstSlot_;
  const TemplateLayout::Slot* nextSlot_;  // the slot the scan reaches next
  std::size_t scanPosition_ = 0;          // index of the first template byte not yet written or filled
  SlotKind pending_ = SlotKind::none;
  std::size_t pendingWidth_ = 0;
};

}  // namespace kestrane::sheet
