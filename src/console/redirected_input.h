#pragma once
// The keyboard of standard input when it is not a terminal: every poll takes
// the next byte of the input, undecoded. The bytes are read ahead in chunks
// by the host's own code (pollKey, and the read there); what is read and not
// taken yet lies here, where a poll for Esc looks at it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/keyboard.h"
#include "host/keys.h"

namespace kestrane::console {

class RedirectedInput : public host::Keyboard {
 public:
  // A byte already read is told from Esc where it lies; else the poll takes
  // the next byte as pollKey does.
  host::EscPoll pollForEsc() final {
    if (next_ < filled_ && !ended_ && !stopRequested()) {
      return buffer_[next_++] == keys::esc ? host::EscPoll::esc : host::EscPoll::noEsc;
    }
    return host::Keyboard::pollForEsc();
  }
  std::optional<std::string> waitKey() final { return pollKey(); }
  // The bytes of the input are what the operator "typed" in advance; none
  // of them is dropped.
  void discardTyped() final {}

 protected:
  // A termination was asked for: no more keys are taken.
  virtual bool stopRequested() = 0;

  // The bytes read ahead, buffer_[next_] up to buffer_[filled_] not taken yet.
  std::uint8_t buffer_[4096];
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;  // the input ended, or cannot be read
};

}  // namespace kestrane::console
