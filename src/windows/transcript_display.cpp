/*
 * Gathers glyphs in held_ and writes them out in blocks of 4096 bytes or more, or when finish is
 * called.
 */
#include "windows/transcript_display.h"

#include "console/cp437.h"

namespace kestrane::windows {

using namespace host;

bool writeAllTo(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return false;
    }
    // WriteFile may take only part; the rest goes round again.
    bytes.remove_prefix(written);
  }
  return true;
}

void TranscriptDisplay::shown(std::uint8_t byte) {
  held_.append(console::cp437Glyph(byte));
  if (held_.size() >= flushAt) finish();
}

void TranscriptDisplay::finish() {
  if (held_.empty()) return;
  // Held text is dropped even when the write fails.
  writeAllTo(output_, held_);
  held_.clear();
}

}  // namespace kestrane::windows
