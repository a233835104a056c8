#pragma once
// The calls on the files of a network or FUSE share are made by a helper
// process, so that a share that stops answering holds the helper, never
// this process: a process with a thread inside a call the share's daemon has
// taken cannot end (the kernel waits for the call, and that wait cannot be
// killed), while a helper left inside one can be left behind.
//
// The helper is started once, at the first call, as a copy of this process
// (no other program): it holds the share's files open and makes each call
// it is sent; the path and the data go both ways through memory shared with
// it, and its answer arriving on a socket is what the one wait watches, with
// the operator's Esc and the termination pipe. The screen is brought up to
// date when the answer has not come within callGraceMs.
//
// A call that the wait gave up on (a termination request; Esc and the
// second after it, or a second Esc) is left to the helper, and every later
// call gives up at once: the run ends, and the helper ends once the share
// answers it and it finds this process gone.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "posix/file_call.h"
#include "posix/interruptible_wait.h"

namespace kestrane::posix {

class ShareHelper {
 public:
  // How long a call on a share may take before the screen is brought up to
  // date.
  static constexpr int callGraceMs = 50;
  // The most data one call takes or gives.
  static constexpr std::size_t dataRoom = 128 * 1024;

  // `keep`: a descriptor the helper's calls are made relative to (the
  // working directory), kept open in it; every other descriptor of this
  // process is closed there.
  ShareHelper(Waits& waits, int keep) : waits_(waits), keep_(keep) {}
  ~ShareHelper();
  ShareHelper(const ShareHelper&) = delete;
  ShareHelper& operator=(const ShareHelper&) = delete;

  // Makes the call in the helper with `path` and the bytes `in` (at most
  // dataRoom); what it reads comes back into `out`. A call whose open gave
  // a descriptor of something other than an ordinary file or a directory (a
  // FIFO, a device: read and written here, by waits) hands that descriptor
  // over: `call.result` is then this process's own. False when the wait for
  // the answer was given up: the call is left behind.
  bool make(FileCall& call, const std::string& path, std::span<const std::uint8_t> in = {},
            std::span<std::uint8_t> out = {});

 private:
  static constexpr std::size_t pathRoom = 4096;

  bool start();
  // Waits for the answer: true when it is there.
  bool awaitAnswer();

  Waits& waits_;
  int keep_;
  pid_t pid_ = -1;
  int socket_ = -1;
  std::uint8_t* shared_ = nullptr;  // pathRoom bytes of path, then dataRoom bytes of data
  bool lost_ = false;               // a call was left behind
  bool gone_ = false;               // the helper could not be started, or ended
};

}  // namespace kestrane::posix
