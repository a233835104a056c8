#pragma once
// The file system of a POSIX host. A FileHandle is the file descriptor.

#include <set>

#include "host/file_system.h"
#include "posix/interruptible_wait.h"

namespace kestrane::host {

// The operating system's answer (an errno value) as a FileFault. The one
// table for every operation; see posix_file_system.cpp.
FileFault faultFromErrno(int error);

// The working directory is taken once, when the file system is made, and
// held as a directory descriptor: every path in it or below it is opened
// relative to that descriptor, so a directory removed or renamed during the
// run is never mistaken for another one.
class PosixFileSystem final : public FileSystem {
 public:
  // A FIFO or a device is waited for through `waits`, which a termination
  // request and Esc end (FileFault::stopped). A call on an ordinary file or
  // a directory cannot be watched: `waits` brings the world up to date
  // before it (WaitKind::unwatched), and a termination signal that
  // interrupts it (where the file system lets one) ends it as stopped.
  explicit PosixFileSystem(Waits* waits = nullptr);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::optional<std::vector<std::string>> workingDirectory() override;
  FileFault lookUp(const std::string& path, EntryKind& kind) override;
  FileFault listDirectory(const std::string& path, std::vector<std::string>& names) override;
  FileFault open(const std::string& path, Access access, FileHandle& handle) override;
  FileFault create(const std::string& path) override;
  FileFault openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) override;
  bool sameFile(FileHandle a, FileHandle b) override;
  bool isOrdinaryFile(FileHandle handle) override { return handle >= 0 && streams_.count(handle) == 0; }
  FileFault size(FileHandle handle, std::uint64_t& bytes) override;
  FileFault readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                   std::size_t& got) override;
  FileFault write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  FileFault truncate(FileHandle handle) override;
  FileFault close(FileHandle handle) override;

 private:
  // A path as the *at() calls take it.
  struct Located {
    int directory;
    std::string path;
  };
  Located locate(const std::string& path) const;
  FileFault missingFault(const std::string& path) const;
  FileFault pathFault(const std::string& path, int error) const;

  // Finishes an open made without waiting: a directory is refused and closed;
  // otherwise the descriptor waits again from now on, its kind is noted, and
  // it becomes the handle.
  FileFault adoptOpened(int fd, FileHandle& handle, bool& regular);

  // Before every call that may block on a share.
  void beforeCall() {
    if (waits_ != nullptr) waits_->beforeUnwatchedCall();
  }
  // A call interrupted by a signal is tried again unless the run is to end.
  bool retry(int error) const { return error == EINTR && (waits_ == nullptr || !waits_->stopRequested()); }

  Waits* waits_;
  std::set<int> streams_;  // open handles that are FIFOs, sockets or devices
  std::optional<std::string> workingPath_;  // as getcwd gave it at the start
  int workingFd_ = -1;
};

}  // namespace kestrane::host
