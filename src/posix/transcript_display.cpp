/*
 * Gathers glyphs in `held_` and passes them on in blocks.
 */
#include "posix/transcript_display.h"

#include "console/cp437.h"

namespace kestrane::posix {

using namespace host;

// Tested after the append, so no glyph is split: 4095 bytes and a three-byte glyph leave as 4098.
void TranscriptDisplay::shown(std::uint8_t byte) {
  held_.append(console::cp437Glyph(byte));
  if (held_.size() >= flushAt) finish();
}

void TranscriptDisplay::finish() {
  if (held_.empty()) return;
  out_.send(held_);
  held_.clear();
}

}  // namespace kestrane::posix
