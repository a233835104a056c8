#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <limits>

#include "posix/interruptible_wait.h"

namespace kestrane::posix {

using namespace host;

// errno -> FileFault, for every file operation:
//
//   ENOENT                    noFile (open and create: noPath when the
//                             directory the file should be in is missing or
//                             is not a directory; listing a directory: noPath)
//   ENOTDIR                   noPath
//   EACCES, EPERM             denied
//   EBUSY, ETXTBSY            locked
//   EAGAIN, EWOULDBLOCK       locked
//   EROFS                     readOnly
//   ENOSPC, EDQUOT, EFBIG     full
//   EMFILE, ENFILE            tooManyFiles
//   EISDIR                    isDirectory
//   ENXIO, ENODEV, ENOMEDIUM  notReady
//   EIO                       media
//   anything else             other (ENOTCONN, ESTALE: a share gone away)
//
// A look at a path (lookUp) finds a name missing only on ENOENT and
// ENOTDIR; any other answer is a look that failed, with its fault. A write
// to an ordinary file that answers EAGAIN is refused (locked), never
// retried. The answer of close() counts: a share reports there a write it
// could not store.
FileFault faultFromErrno(int error) {
  switch (error) {
    case 0: return FileFault::none;
    case ENOENT: return FileFault::noFile;
    case ENOTDIR: return FileFault::noPath;
    case EACCES:
    case EPERM: return FileFault::denied;
    case EBUSY:
    case ETXTBSY: return FileFault::locked;
    case EROFS: return FileFault::readOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFault::full;
    case EMFILE:
    case ENFILE: return FileFault::tooManyFiles;
    case EISDIR: return FileFault::isDirectory;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return FileFault::notReady;
    case EIO: return FileFault::media;
    default: break;
  }
  // EAGAIN and EWOULDBLOCK are the same number on most systems, so they
  // cannot both be case labels.
  if (error == EAGAIN || error == EWOULDBLOCK) return FileFault::locked;
  return FileFault::other;
}

namespace {

// The directory a path names its file in: "." for a bare name.
std::string parentOf(const std::string& path) {
  std::string::size_type end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "dir/file/" names "file"
  const auto slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::vector<std::string> componentsOf(const std::string& path) {
  std::vector<std::string> components;
  std::string::size_type start = 0;
  while (start < path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

}  // namespace

bool isShareFileSystem(std::int64_t type) {
  switch (static_cast<std::uint32_t>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x0BD00BD0:  // Lustre
    case 0x564C:      // NCP
    case 0x20030528:  // OrangeFS
      return true;
    default: return false;
  }
}

PosixFileSystem::PosixFileSystem(Waits& waits) : waits_(waits) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      // Anything but an absolute path ("(unreachable)...") is no directory.
      if (!buffer.empty() && buffer.front() == '/') workingPath_ = buffer;
      break;
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) break;
    buffer.resize(buffer.size() * 2);
  }
  if (workingPath_) {
    int fd;
    do {
      fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // Without one (no search permission on it), its path is used; nothing
    // can be looked up in it then anyway.
    workingFd_ = fd;
  }
  // The helper starts at the first call it is to make.
  helper_ = std::make_unique<ShareHelper>(waits_, workingFd_);
}

PosixFileSystem::~PosixFileSystem() {
  if (workingFd_ >= 0) ::close(workingFd_);
}

PosixFileSystem::Located PosixFileSystem::locate(const std::string& path) const {
  if (workingFd_ < 0) return {AT_FDCWD, path};
  if (path.empty() || path.front() != '/') return {workingFd_, path.empty() ? "." : path};
  const std::string& held = *workingPath_;
  if (held == "/") return {AT_FDCWD, path};
  if (path.compare(0, held.size(), held) == 0) {
    if (path.size() == held.size()) return {workingFd_, "."};
    if (path[held.size()] == '/') {
      std::string rest = path.substr(held.size() + 1);
      return {workingFd_, rest.empty() ? "." : rest};
    }
  }
  return {AT_FDCWD, path};
}

// A file that is not there: is its directory missing too, or removed while
// the program held it?
FileFault PosixFileSystem::missingFault(const std::string& path) const {
  const Located parent = locate(parentOf(path));
  struct stat info {};
  if (::fstatat(parent.directory, parent.path.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode) || info.st_nlink == 0) {
    return FileFault::noPath;
  }
  return FileFault::noFile;
}

FileFault PosixFileSystem::pathFault(const std::string& path, int error) const {
  return error == ENOENT ? missingFault(path) : faultFromErrno(error);
}

std::optional<std::vector<std::string>> PosixFileSystem::workingDirectory() {
  if (!workingPath_) return std::nullopt;
  return componentsOf(*workingPath_);
}

FileFault PosixFileSystem::lookUp(const std::string& path, EntryKind& kind) {
  if (pathOnShare(path)) return shareLookUp(path, kind);
  const Located at = locate(path);
  struct stat info {};
  if (::fstatat(at.directory, at.path.c_str(), &info, 0) != 0) {
    // Only ENOENT and ENOTDIR say that the name is not there.
    const FileFault fault = faultFromErrno(errno);
    kind = fault == FileFault::noFile || fault == FileFault::noPath ? EntryKind::missing : EntryKind::refused;
    return fault;
  }
  if (S_ISREG(info.st_mode)) {
    kind = EntryKind::file;
  } else if (S_ISDIR(info.st_mode)) {
    kind = EntryKind::directory;
  } else {
    kind = EntryKind::other;
  }
  return FileFault::none;
}

FileFault PosixFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  if (directoryOnShare(path)) return shareListDirectory(path, names);
  names.clear();
  const Located at = locate(path);
  int fd;
  do {
    fd = ::openat(at.directory, at.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileFault::noPath : faultFromErrno(errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return faultFromErrno(error);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) {
    names.clear();
    return faultFromErrno(error);
  }
  std::sort(names.begin(), names.end());  // std::string compares bytes as unsigned
  return FileFault::none;
}

FileFault PosixFileSystem::open(const std::string& path, Access access, FileHandle& handle) {
  handle = -1;
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case Access::readWrite: flags |= O_RDWR; break;
    case Access::writeOnly: flags |= O_WRONLY; break;
    case Access::readOnly: flags |= O_RDONLY; break;
  }
  // Non-blocking for the open only, so that a FIFO in the file's place
  // cannot stall the program.
  if (pathOnShare(path)) {
    bool regular = false;
    return shareOpen(path, flags | O_NONBLOCK, handle, regular);
  }
  const Located at = locate(path);
  int fd;
  do {
    fd = ::openat(at.directory, at.path.c_str(), flags | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return pathFault(path, errno);
  bool regular = false;
  return adoptOpened(fd, handle, regular);
}

FileFault PosixFileSystem::create(const std::string& path) {
  if (pathOnShare(path)) return shareCreate(path);
  const Located at = locate(path);
  int fd;
  do {
    fd = ::openat(at.directory, at.path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return pathFault(path, errno);
  ::close(fd);
  return FileFault::none;
}

FileFault PosixFileSystem::openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) {
  handle = -1;
  regular = false;
  if (pathOnShare(path)) return shareOpenOutput(path, create, handle, regular);
  const Located at = locate(path);
  // Non-blocking for the open only: a FIFO without a reader is a device that
  // is not ready, not a wait.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = -1;
  if (create) {
    do {
      fd = ::openat(at.directory, at.path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST) return pathFault(path, errno);
  }
  if (fd < 0) {
    // A symbolic link is followed only if it stood there when the file was
    // looked up; one that has taken the place of a file since is refused.
    struct stat entry {};
    const bool wasLink =
        !create && ::fstatat(at.directory, at.path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
    do {
      fd = ::openat(at.directory, at.path.c_str(), flags | (wasLink ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return pathFault(path, errno);
  }
  const FileFault fault = adoptOpened(fd, handle, regular);
  if (fault == FileFault::none) keepStreamNonBlocking(handle);
  return fault;
}

void PosixFileSystem::keepStreamNonBlocking(FileHandle handle) {
  // A FIFO or socket stays non-blocking: a write that the wait found room
  // for then takes what fits and never sleeps in the kernel, where neither
  // Esc nor the grace after it could end it.
  struct stat info {};
  if (::fstat(handle, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) | O_NONBLOCK);
  }
}

FileFault PosixFileSystem::adoptOpened(int fd, FileHandle& handle, bool& regular) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return faultFromErrno(error);
  }
  if (S_ISDIR(info.st_mode)) {  // a directory is no file, even to read
    ::close(fd);
    return FileFault::isDirectory;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  regular = S_ISREG(info.st_mode);
  handle = fd;
  return FileFault::none;
}

bool PosixFileSystem::sameFile(FileHandle a, FileHandle b) {
  // A file of a share is known by what its open found.
  auto identity = [this](FileHandle handle, dev_t& device, ino_t& inode) {
    if (const auto share = shareFiles_.find(handle); share != shareFiles_.end()) {
      device = share->second.device;
      inode = share->second.inode;
      return true;
    }
    struct stat info {};
    if (::fstat(handle, &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
  };
  dev_t firstDevice = 0, secondDevice = 0;
  ino_t firstInode = 0, secondInode = 0;
  if (!identity(a, firstDevice, firstInode) || !identity(b, secondDevice, secondInode)) return false;
  return firstDevice == secondDevice && firstInode == secondInode;
}

FileFault PosixFileSystem::size(FileHandle handle, std::uint64_t& bytes) {
  if (handleOnShare(handle)) return shareSize(handle, bytes);
  bytes = 0;
  struct stat info {};
  if (::fstat(handle, &info) != 0) return faultFromErrno(errno);
  bytes = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return FileFault::none;
}

FileFault PosixFileSystem::readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                                  std::size_t& got) {
  got = 0;
  if (handleOnShare(handle)) return shareReadAt(handle, position, buffer, got);
  constexpr auto maxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  while (got < buffer.size()) {
    const std::uint64_t at = position + got;
    if (at > maxOffset) return FileFault::other;
    const ssize_t n = ::pread(handle, buffer.data() + got, buffer.size() - got, static_cast<off_t>(at));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // end of the file
    } else if (errno == ESPIPE && got == 0) {
      return readStream(handle, buffer, got);
    } else if (!retry(errno)) {
      return errno == EINTR ? FileFault::stopped : faultFromErrno(errno);
    }
  }
  return FileFault::none;
}

FileFault PosixFileSystem::readStream(FileHandle handle, std::span<std::uint8_t> buffer, std::size_t& got) {
  // A FIFO or a device that cannot be read at a position: the bytes that
  // have come, once some have; none at its end.
  const ssize_t n = readWhenReady(handle, buffer.data(), buffer.size(), waits_);
  if (n < 0) return errno == EINTR ? FileFault::stopped : faultFromErrno(errno);
  got = static_cast<std::size_t>(n);
  return FileFault::none;
}

bool PosixFileSystem::isOrdinaryFile(FileHandle handle) {
  if (handleOnShare(handle)) return true;
  struct stat info {};
  return handle >= 0 && ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
}

FileFault PosixFileSystem::write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  if (handleOnShare(handle)) return shareWrite(handle, bytes, written);
  while (written < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return FileFault::full;  // the kernel took nothing and said nothing
    } else if (errno != EINTR) {
      // An ordinary file that answers EAGAIN (a lock held on a file share)
      // takes nothing now: refused, never retried.
      return faultFromErrno(errno);
    }
  }
  return FileFault::none;
}

FileFault PosixFileSystem::writeStream(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  // A FIFO or a device may take nothing for ever: the one write loop waits
  // for room, and writes no more than it takes at once, so it never blocks.
  const int error = writeWhenReady(handle, bytes, written, waits_);
  if (error == 0) return FileFault::none;
  return error == EINTR ? FileFault::stopped : faultFromErrno(error);
}

FileFault PosixFileSystem::truncate(FileHandle handle) {
  if (handleOnShare(handle)) return shareTruncate(handle);
  // A file that is empty already is not cut again: on ext4 a cut to length 0
  // marks the file to have all its data flushed when it is closed (a guard
  // for programs that replace a file's contents in place), which would make
  // the close of a freshly created KESTRANE.TXT wait for the whole listing to
  // be written to the disk.
  // A handle that may not write still gets the cut refused, as before.
  struct stat info {};
  if (::fstat(handle, &info) != 0) return faultFromErrno(errno);
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0) return faultFromErrno(errno);
  if (info.st_size != 0 || !S_ISREG(info.st_mode) || (flags & O_ACCMODE) == O_RDONLY) {
    int result;
    do {
      result = ::ftruncate(handle, 0);
    } while (result != 0 && errno == EINTR);
    if (result != 0) return faultFromErrno(errno);
  }
  if (::lseek(handle, 0, SEEK_SET) < 0) return faultFromErrno(errno);
  return FileFault::none;
}

FileFault PosixFileSystem::close(FileHandle handle) {
  if (handleOnShare(handle)) return shareClose(handle);
  if (handle < 0) return FileFault::other;
  // Not repeated on EINTR: the descriptor is gone either way, and EINTR
  // says nothing about what was stored. No fsync: the close's own answer is
  // the one a share gives for writes it could not store.
  if (::close(handle) != 0 && errno != EINTR) return faultFromErrno(errno);
  return FileFault::none;
}

}  // namespace kestrane::posix
