// Fuzzes the terminal key decoder on arbitrary bytes from the terminal.
//
// Input: the bytes the terminal sends, with two bytes taken as events
// instead: 0xFF is the terminal's gap running out (timeoutExpired) and 0xFE
// a reset. Neither is lost as input: the decoder treats every byte from 0xF5
// to 0xFF alike (no UTF-8 character starts or continues with one), and 0xF5
// to 0xFD still reach it.
//
// No input may crash it; every key it yields is one byte that is not 0, or
// 0 and a scan code that is not 0; after the gap runs out nothing is held.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/key_decoder.h"

namespace {

constexpr std::uint8_t gapEvent = 0xFF;
constexpr std::uint8_t resetEvent = 0xFE;

void require(bool condition) {
  if (!condition) std::abort();
}

void takeKeys(kestrane::console::KeyDecoder& decoder) {
  while (decoder.hasKey()) {
    const std::string key = decoder.takeKey();
    if (key.size() == 1) {
      require(key[0] != '\0');
    } else {
      require(key.size() == 2 && key[0] == '\0' && key[1] != '\0');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestrane::console::KeyDecoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == gapEvent) {
      decoder.timeoutExpired();
      require(!decoder.holdingEscape());
    } else if (byte == resetEvent) {
      decoder.reset();
      require(!decoder.hasKey() && !decoder.holdingEscape());
    } else {
      decoder.feed(byte);
    }
    takeKeys(decoder);
  }
  // The input ends as the terminal falls silent.
  decoder.timeoutExpired();
  require(!decoder.holdingEscape());
  takeKeys(decoder);
  return 0;
}
