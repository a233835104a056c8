#pragma once
// Where a display's bytes go: standard output in the program (each host
// gives its own), a string in tests.

#include <string_view>

namespace kestrane::console {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Sends every byte; a failure to send is not reported (a screen never fails).
  virtual void send(std::string_view bytes) = 0;
};

}  // namespace kestrane::console
