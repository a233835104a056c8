#pragma once
// Writes one template line and its values. A template holds literal bytes and
// slots: a text slot "\  \" (width = blanks + 2), an initial slot "!", and a
// number slot of n "#". Items fill the slots from left to right; every piece
// goes to the sink the moment it is known.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/line_sink.h"
#include "console/plain_print.h"

namespace kestrane {

class TemplateFormatter {
 public:
  // The template is copied; nothing is written yet.
  TemplateFormatter(LineSink& sink, std::string_view templateText);
  TemplateFormatter(const TemplateFormatter&) = delete;
  TemplateFormatter& operator=(const TemplateFormatter&) = delete;

  void putText(std::string_view text, LineMark mark);
  void putNumber(float value, LineMark mark);
  void putInt32(std::int32_t value, LineMark mark);

  // The longest run of "#" a number slot may have.
  static constexpr std::size_t maxNumberWidth = 24;

 private:
  enum class SlotKind : std::uint8_t { none, text, number };

  // Templates up to this length are copied into the formatter itself, so a
  // sheet line costs no allocation; longer ones go to `longCopy_`.
  static constexpr std::size_t inlineCapacity = 128;

  const char* templateData() const { return length_ <= inlineCapacity ? inlineCopy_ : longCopy_.data(); }

  // Writes the literal bytes from the scan position up to the next slot,
  // which becomes pending, or up to the end of the template.
  void scanToNextSlot();
  // Makes sure a slot of `kind` is pending for the next item: starts a new
  // pass over the template when none is pending.
  void takeSlot(SlotKind kind);
  // Goes on behind the slot just filled and ends the line if asked to.
  void finishItem(LineMark mark);
  void writeLiteral(std::size_t from, std::size_t to);
  void writeBlanks(std::size_t count);
  // The number slot's rendering of a sign and the digits of a magnitude.
  void writeNumberSlot(bool negative, const char* digits, std::size_t digitCount);

  LineSink& sink_;
  std::size_t length_;
  std::size_t scanPosition_ = 0;  // index of the first template byte not yet examined
  SlotKind pending_ = SlotKind::none;
  std::size_t pendingWidth_ = 0;
  char inlineCopy_[inlineCapacity];
  std::string longCopy_;
};

}  // namespace kestrane
