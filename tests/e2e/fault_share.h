#pragma once
// A file share that fails on purpose: the test tree's FUSE file system
// (kestrane-fault-share), a passthrough over a backing directory with the
// faults of a control file. Each test mounts its own, privately, in a
// directory of its own, with the daemon in the foreground; the share is
// unmounted (fusermount3 -u) and its daemon ended by its process id when the
// object goes. It throws if the share cannot be mounted.

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace kestrane::e2e {

class FaultShare {
 public:
  FaultShare();
  ~FaultShare();
  FaultShare(const FaultShare&) = delete;
  FaultShare& operator=(const FaultShare&) = delete;

  // What the share shows, and where: the backing directory is reached
  // without the share (and its faults).
  const std::string& mountPoint() const { return mountPoint_; }
  const std::string& backing() const { return backing_; }

  // Sets the faults from now on, one a line in the control file's form
  // ("write KESTRANE.TXT EAGAIN 3", "flush KESTRANE.TXT EIO",
  // "getattr MWORK ENOTCONN", "slow KESTRANE.TXT 300").
  void setFaults(const std::vector<std::string>& faults);
  // The share holds a request unanswered now ("hold" faults).
  bool holding() const;
  // Unmounts the share, trying again while it is busy; false if it stays
  // busy for the wait limit.
  bool unmount();

 private:
  TempDir root_;
  std::string backing_;
  std::string mountPoint_;
  std::string control_;
  std::string log_;
  pid_t pid_ = -1;
  bool unmounted_ = false;
};

}  // namespace kestrane::e2e
