#pragma once
// A value, or the error code of the failure that making it met. The rules
// that can fail answer this way, so that each caller decides what a failure
// means for it: raising it under its step's label, or taking another way.

#include "base/failure.h"

namespace kestrane::base {

template <typename T>
struct Checked {
  T value{};
  ErrorCode code = 0;  // 0: the value stands

  bool ok() const { return code == 0; }
  // The value, or the failure raised under the current step's label.
  T orRaise() const {
    if (code != 0) raiseError(code);
    return value;
  }
};

}  // namespace kestrane::base
