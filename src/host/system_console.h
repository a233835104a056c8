#pragma once
// The operating system's own console output, past the program's screen: used
// only for the message of a failure met while the error trap ends the program.

#include <string_view>

namespace kestrane::host {

class SystemConsole {
 public:
  virtual ~SystemConsole() = default;
  virtual void write(std::string_view bytes) = 0;
  // Standard input or standard output is not a terminal.
  virtual bool redirected() = 0;
};

}  // namespace kestrane::host
