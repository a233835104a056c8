#pragma once
// The file system of a POSIX host. A FileHandle is the file descriptor.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "host/file_system.h"
#include "posix/interruptible_wait.h"

namespace kestrane::host {

// The operating system's answer (an errno value) as a FileFault. The one
// table for every operation; see posix_file_system.cpp.
FileFault faultFromErrno(int error);

// The file system type statfs(2) gives is a network or FUSE share, where a
// call may go unanswered for long.
bool isShareFileSystem(std::int64_t type);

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

  // Before a call on a file of a share, which may go unanswered for long,
  // the world is brought up to date; a call on a local file answers at once
  // and needs nothing. Paths are told by their directory, handles by their
  // file, each asked of statfs(2) once.
  void beforePathCall(const std::string& directory) {
    if (waits_ != nullptr && directoryOnShare(directory)) waits_->beforeUnwatchedCall();
  }
  void beforeHandleCall(FileHandle handle) {
    if (waits_ != nullptr && shareHandles_.count(handle) != 0) waits_->beforeUnwatchedCall();
  }
  static bool onShare(int fd);
  bool directoryOnShare(const std::string& directory);
  // A call interrupted by a signal is tried again unless the run is to end.
  bool retry(int error) const { return error == EINTR && (waits_ == nullptr || !waits_->stopRequested()); }

  Waits* waits_;
  std::set<int> streams_;  // open handles that are FIFOs, sockets or devices
  std::set<int> shareHandles_;                    // open handles on files of a share
  std::map<std::string, bool> shareDirectories_;  // directories asked about: on a share?
  std::optional<std::string> workingPath_;  // as getcwd gave it at the start
  int workingFd_ = -1;
};

}  // namespace kestrane::host
