#include "console/transcript_display.h"

#include "console/cp437.h"

namespace kestrane::console {

void TranscriptDisplay::shown(std::uint8_t byte) {
  held_.append(cp437Glyph(byte));
  if (held_.size() >= flushAt) finish();
}

void TranscriptDisplay::finish() {
  if (held_.empty()) return;
  // Taken out first: a wait met while it goes out finds nothing held.
  const std::string bytes = std::move(held_);
  held_.clear();
  out_.send(bytes);
}

}  // namespace kestrane::console
