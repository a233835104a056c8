#pragma once
// The operator's keys: the terminal's keys decoded into PC keys, or the bytes
// of redirected standard input.

#include <cstdint>
#include <optional>
#include <string>

#include "host/keys.h"

namespace kestrane::host {

// What a poll that tells only Esc from the other keys found.
enum class EscPoll : std::uint8_t {
  noEsc,  // no key, or a key that is not Esc (taken all the same)
  esc,
  ended,  // the run must end as at its normal end (see pollKey)
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest key typed: one byte, or 0 and a scan code; empty when none is
  // waiting. Does not wait for the operator (redirected input may wait for
  // its next byte to arrive). nullopt when the run must end as at its normal
  // end: redirected input has ended, or a termination signal came.
  virtual std::optional<std::string> pollKey() = 0;
  // pollKey for a caller that needs to know only whether the key is Esc (the
  // polls of a listing): takes the same key, and a keyboard may answer it
  // without making the key's text.
  virtual EscPoll pollForEsc() {
    const std::optional<std::string> key = pollKey();
    if (!key) return EscPoll::ended;
    return keys::isEsc(*key) ? EscPoll::esc : EscPoll::noEsc;
  }
  // Like pollKey, but sleeps until a key arrives (no busy waiting).
  virtual std::optional<std::string> waitKey() = 0;
  // Drops every key typed so far.
  virtual void discardTyped() = 0;
};

}  // namespace kestrane::host
