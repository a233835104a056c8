#pragma once
// The text screen: 80x25 cells of code page 437 bytes and a cursor. Line ends
// and scrolling act on rows 1 to 24; row 25 is never written. Every byte
// shown is also reported to the Display, which shows it to the operator.

#include <cstdint>
#include <span>

#include "host/display.h"

namespace kestrane::console {

class ScreenModel {
 public:
  explicit ScreenModel(host::Display& display);

  // Shows bytes at the cursor: 7 bell, 9 tab, 10 and 13 line end, 11 home,
  // 12 clear, 28 to 31 cursor moves, every other byte its character.
  void put(std::uint8_t byte);
  void put(std::span<const std::uint8_t> bytes);
  void clear();
  void bell();

  const host::ScreenImage& image() const { return image_; }
  // Grows with every change of the screen (and every bell), so that a
  // caller can tell cheaply whether anything happened since it last looked.
  std::uint64_t changes() const { return changes_; }
  host::Display& display() { return display_; }

 private:
  host::Display& display_;
  host::ScreenImage image_;
  std::uint64_t changes_ = 0;
};

}  // namespace kestrane::console
