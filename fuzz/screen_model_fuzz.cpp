// Fuzzes the screen model on arbitrary byte streams.
//
// Input: the bytes put on the screen, with 0xFF taken as a call of clear()
// instead (0xFF is an ordinary character to the model, like every byte from
// 0x20 up, so nothing is lost). Runs of other bytes go in through put(span)
// or byte by byte, by the first byte of the input.
//
// After every byte the cursor stands on rows 1 to 24 and columns 1 to 80,
// row 25 holds nothing but blanks, and a character was reported to the
// display exactly when one was shown.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/screen_model.h"
#include "host/display.h"

namespace {

constexpr std::uint8_t clearEvent = 0xFF;
constexpr std::uint8_t blank = 0x20;

void require(bool condition) {
  if (!condition) std::abort();
}

class CountingDisplay : public kestrane::host::Display {
 public:
  std::size_t shownCount = 0;
  std::uint8_t lastShown = 0;
  void shown(std::uint8_t byte) override {
    ++shownCount;
    lastShown = byte;
  }
  void newRow() override {}
  void cursorLeft() override {}
  void cleared() override {}
  void bell() override {}
  void present(const kestrane::host::ScreenImage&) override {}
};

// Bytes the model acts on instead of showing them.
bool isControl(std::uint8_t byte) {
  return byte == 7 || byte == 9 || byte == 10 || byte == 11 || byte == 12 || byte == 13 ||
         (byte >= 28 && byte <= 31);
}

void checkScreen(const kestrane::console::ScreenModel& screen) {
  const kestrane::host::ScreenImage& image = screen.image();
  require(image.cursorRow >= 1 && image.cursorRow <= kestrane::host::screenRows - 1);
  require(image.cursorColumn >= 1 && image.cursorColumn <= kestrane::host::screenColumns);
  require(!image.pastLastColumn || image.cursorColumn == kestrane::host::screenColumns);
  for (std::uint8_t cell : image.cells[kestrane::host::screenRows - 1]) require(cell == blank);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool inRuns = (data[0] & 1) != 0;
  CountingDisplay display;
  kestrane::console::ScreenModel screen(display);
  checkScreen(screen);

  std::size_t i = 1;
  while (i < size) {
    if (data[i] == clearEvent) {
      screen.clear();
      checkScreen(screen);
      const kestrane::host::ScreenImage& image = screen.image();
      require(image.cursorRow == 1 && image.cursorColumn == 1);
      for (const auto& row : image.cells) {
        for (std::uint8_t cell : row) require(cell == blank);
      }
      ++i;
      continue;
    }
    if (inRuns) {
      std::size_t end = i;
      while (end < size && data[end] != clearEvent) ++end;
      screen.put(std::span<const std::uint8_t>(data + i, end - i));
      checkScreen(screen);
      i = end;
      continue;
    }
    const std::uint8_t byte = data[i++];
    const std::size_t shownBefore = display.shownCount;
    screen.put(byte);
    checkScreen(screen);
    if (byte == 9) {
      // Blanks up to the next tab stop: one to eight of them.
      const std::size_t blanks = display.shownCount - shownBefore;
      require(blanks >= 1 && blanks <= 8 && display.lastShown == blank);
    } else if (isControl(byte)) {
      require(display.shownCount == shownBefore);
    } else {
      require(display.shownCount == shownBefore + 1 && display.lastShown == byte);
      // The character stands in the cell before the cursor, or under it
      // when it filled column 80.
      const kestrane::host::ScreenImage& image = screen.image();
      const int column = image.pastLastColumn ? image.cursorColumn : image.cursorColumn - 1;
      require(column >= 1);
      require(image.cells[static_cast<std::size_t>(image.cursorRow - 1)][static_cast<std::size_t>(column - 1)] == byte);
    }
  }
  return 0;
}
