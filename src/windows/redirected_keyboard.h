#pragma once
// Standard input when it is not the console: every poll takes its next byte,
// undecoded. A poll waits for that byte when it has not arrived yet (a pipe
// that pauses): a wait like any other, before which the world is brought up
// to date. At the end of the input (or when it cannot be read) the run ends.

#include <windows.h>

#include "console/redirected_input.h"
#include "windows/call_worker.h"
#include "windows/waits.h"

namespace kestrane::windows {

class RedirectedKeyboard final : public console::RedirectedInput {
 public:
  RedirectedKeyboard(HANDLE input, Waits& waits);
  // An ordinary file is left with its position just past the last byte a
  // poll took, as if it had been read byte by byte.
  ~RedirectedKeyboard() override;
  RedirectedKeyboard(const RedirectedKeyboard&) = delete;
  RedirectedKeyboard& operator=(const RedirectedKeyboard&) = delete;

  std::optional<std::string> pollKey() override;

 private:
  bool stopRequested() override { return waits_.stopRequested(); }

  // Reads the next bytes, waiting for a pipe that has none yet; false at
  // the end of the input or when the wait was stopped.
  bool fill();

  // A pipe with nothing in it is looked at again after this long: a pipe's
  // handle cannot be waited on. A pipe whose contents Windows cannot tell is
  // read at once, blocking until bytes come.
  static constexpr int pipeLookMs = 10;

  HANDLE input_;
  Waits& waits_;
  // The blocking reads of such a pipe, one after another on one thread; a
  // read given up on is never followed by a second beside it. Nothing else
  // waits meanwhile: the whole world is brought up to date before one.
  CallWorker reads_;
  bool pipe_ = false;
  bool disk_ = false;
};

}  // namespace kestrane::windows
