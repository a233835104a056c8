#pragma once
// The file system of a POSIX host. A FileHandle is the file descriptor.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "host/file_system.h"
#include "posix/file_call.h"
#include "posix/interruptible_wait.h"
#include "posix/share_helper.h"

namespace kestrane::posix {

// The operating system's answer (an errno value) as a FileFault. The one
// table for every operation; see posix_file_system.cpp.
host::FileFault faultFromErrno(int error);

// The file system type statfs(2) gives is a network or FUSE share, where a
// call may go unanswered for long.
bool isShareFileSystem(std::int64_t type);

// The working directory is taken once, when the file system is made, and
// held as a directory descriptor: every path in it or below it is opened
// relative to that descriptor, so a directory removed or renamed during the
// run is never mistaken for another one.
class PosixFileSystem final : public host::FileSystem {
 public:
  // A FIFO or a device is waited for through `waits`, which a termination
  // request and Esc end (FileFault::stopped). A call on a file or a
  // directory of a share goes to the share helper, whose answer is waited
  // for through `waits` as well; one given up on answers FileFault::stopped.
  explicit PosixFileSystem(Waits& waits);
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  std::optional<std::vector<std::string>> workingDirectory() override;
  host::FileFault lookUp(const std::string& path, host::EntryKind& kind) override;
  host::FileFault listDirectory(const std::string& path, std::vector<std::string>& names) override;
  host::FileFault open(const std::string& path, host::Access access, host::FileHandle& handle) override;
  host::FileFault create(const std::string& path) override;
  host::FileFault openOutput(const std::string& path, bool create, host::FileHandle& handle, bool& regular) override;
  bool sameFile(host::FileHandle a, host::FileHandle b) override;
  bool isOrdinaryFile(host::FileHandle handle) override;
  host::FileFault size(host::FileHandle handle, std::uint64_t& bytes) override;
  host::FileFault readAt(host::FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                         std::size_t& got) override;
  host::FileFault write(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  host::FileFault writeStream(host::FileHandle handle, std::span<const std::uint8_t> bytes,
                              std::size_t& written) override;
  host::FileFault truncate(host::FileHandle handle) override;
  host::FileFault close(host::FileHandle handle) override;

 private:
  // A path as the *at() calls take it.
  struct Located {
    int directory;
    std::string path;
  };
  Located locate(const std::string& path) const;
  host::FileFault missingFault(const std::string& path) const;
  host::FileFault pathFault(const std::string& path, int error) const;

  // Finishes an open made without waiting: a directory is refused and closed;
  // otherwise the descriptor waits again from now on, its kind is told, and
  // it becomes the handle.
  host::FileFault adoptOpened(int fd, host::FileHandle& handle, bool& regular);
  // Reads what has come from a FIFO or a device, waiting for it first.
  host::FileFault readStream(host::FileHandle handle, std::span<std::uint8_t> buffer, std::size_t& got);

  // Calls on the files of a network or FUSE share go to the share helper,
  // which a share that stops answering holds instead of this process; calls
  // on local files are made here, directly. A path is told by its
  // directory, asked of statfs(2) once (through the helper: the look may
  // hang too); a handle by how it was opened.
  bool directoryOnShare(const std::string& directory);
  bool pathOnShare(const std::string& path);
  bool handleOnShare(host::FileHandle handle) const { return shareFiles_.count(handle) != 0; }

  // The share's versions of the calls (posix_file_system_on_share.cpp).
  host::FileFault shareLookUp(const std::string& path, host::EntryKind& kind);
  host::FileFault shareListDirectory(const std::string& path, std::vector<std::string>& names);
  host::FileFault shareOpen(const std::string& path, int flags, host::FileHandle& handle, bool& regular);
  host::FileFault shareCreate(const std::string& path);
  host::FileFault shareOpenOutput(const std::string& path, bool create, host::FileHandle& handle, bool& regular);
  host::FileFault shareSize(host::FileHandle handle, std::uint64_t& bytes);
  host::FileFault shareReadAt(host::FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                              std::size_t& got);
  host::FileFault shareWrite(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written);
  host::FileFault shareTruncate(host::FileHandle handle);
  host::FileFault shareClose(host::FileHandle handle);
  // Makes the call in the helper; false when it was left behind.
  bool onShare(FileCall& call, const std::string& path = {}, std::span<const std::uint8_t> in = {},
               std::span<std::uint8_t> out = {});
  host::FileFault shareMissingFault(const std::string& path);
  host::FileFault sharePathFault(const std::string& path, int error);
  // Finishes an open in the helper: a directory is refused and closed; an
  // ordinary file stays there and gets a handle here; anything else was
  // handed over and is adopted as if opened here.
  host::FileFault adoptOnShare(const FileCall& opened, host::FileHandle& handle, bool& regular);
  // A FIFO or socket opened for the listing stays non-blocking.
  void keepStreamNonBlocking(host::FileHandle handle);

  // A call interrupted by a signal is tried again unless the run is to end.
  bool retry(int error) const { return error == EINTR && !waits_.stopRequested(); }

  Waits& waits_;
  // A handle on a file of a share: a descriptor of /dev/null here (so that
  // closing it, or ending, waits for no share), the helper's descriptor of
  // the file, and the file's identity.
  struct ShareFile {
    int fd;
    dev_t device;
    ino_t inode;
  };
  std::map<int, ShareFile> shareFiles_;
  std::map<std::string, bool> shareDirectories_;  // directories asked about: on a share?
  std::unique_ptr<ShareHelper> helper_;
  std::optional<std::string> workingPath_;  // as getcwd gave it at the start
  int workingFd_ = -1;
};

}  // namespace kestrane::posix
