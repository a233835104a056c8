#pragma once
// The operator's keys: the terminal's keys decoded into PC keys, or the bytes
// of redirected standard input.

#include <optional>
#include <string>

namespace kestrane::host {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest key typed: one byte, or 0 and a scan code; empty when none is
  // waiting. Does not wait for the operator (redirected input may wait for
  // its next byte to arrive). nullopt when the run must end as at its normal
  // end: redirected input has ended, or a termination signal came.
  virtual std::optional<std::string> pollKey() = 0;
  // Like pollKey, but sleeps until a key arrives (no busy waiting).
  virtual std::optional<std::string> waitKey() = 0;
  // Drops every key typed so far.
  virtual void discardTyped() = 0;
};

}  // namespace kestrane::host
