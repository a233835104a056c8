#pragma once
// Where the record sheets go, as the operator chose it at the prompt: decided
// once there, and read by the output channel, the record loop and the error
// trap from then on.

#include <string_view>

namespace kestrane::console {

enum class Destination { screen, printer, textFile };

// The name the program gives each destination: its device name, or for the
// text file the file's name in the current directory.
constexpr std::string_view destinationName(Destination destination) {
  switch (destination) {
    case Destination::screen:
      return "SCRN:";
    case Destination::printer:
      return "PRN:";
    case Destination::textFile:
      break;
  }
  return "KESTRANE.TXT";
}

}  // namespace kestrane::console
