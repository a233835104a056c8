// The calls of PosixFileSystem on the files of a share: each made by the
// share helper, with the same answers as the calls made here.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix/posix_file_system.h"

namespace kestrane::posix {

using namespace host;

namespace {

// The directory a path names its file in: "." for a bare name.
std::string directoryOf(const std::string& path) {
  // Trailing slashes are passed over first, so "a/b/" names its file in "a" just as "a/b" does.
  // The bound keeps a lone "/" whole.
  std::string::size_type end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  // The search starts at the last character of the name itself: "/srv/d/f/" has 9 characters, end
  // becomes 8, the slash found is at 6, and the answer is "/srv/d".
  const auto slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  // A slash at 0 is the root; cutting before it would leave an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// The parent directory is asked about, not the path itself, so the question also has an answer for
// a file that does not exist yet.
bool PosixFileSystem::pathOnShare(const std::string& path) { return directoryOnShare(directoryOf(path)); }

bool PosixFileSystem::directoryOnShare(const std::string& directory) {
  const auto known = shareDirectories_.find(directory);
  if (known != shareDirectories_.end()) return known->second;
  FileCall call;
  call.op = FileCallOp::statfs;
  const Located at = locate(directory);
  call.directory = at.directory;
  // A look given up on: the run ends, and the call that follows gives up
  // at once as well, in the helper's hands.
  if (!helper_->make(call, at.path)) return true;
  // A directory that cannot be looked at is taken for a local one: the call
  // that follows fails at once just as well.
  const bool share = call.error == 0 && call.onShare;
  // Only a look that came to an end is kept. The key is the directory as it was spelled, so two
  // spellings of one directory are asked about separately.
  shareDirectories_.emplace(directory, share);
  return share;
}

// False means that the call was left behind: the caller must answer FileFault::stopped before it
// looks at the error, result or info of `call`, which are filled in only by a call that came back.
bool PosixFileSystem::onShare(FileCall& call, const std::string& path, std::span<const std::uint8_t> in,
                              std::span<std::uint8_t> out) {
  return helper_->make(call, path, in, out);
}

// ENOENT does not say whether the file or a directory above it is missing. A second call, on the
// parent directory, settles it: noFile if the parent stands, noPath if not.
FileFault PosixFileSystem::shareMissingFault(const std::string& path) {
  FileCall call;
  call.op = FileCallOp::stat;
  const Located parent = locate(directoryOf(path));
  call.directory = parent.directory;
  if (!onShare(call, parent.path)) return FileFault::stopped;
  // A removed directory that is still held by a descriptor can be asked about, but has no links
  // left. It counts as a missing path, since nothing can be found or made in it.
  if (call.error != 0 || !S_ISDIR(call.info.st_mode) || call.info.st_nlink == 0) return FileFault::noPath;
  return FileFault::noFile;
}

FileFault PosixFileSystem::sharePathFault(const std::string& path, int error) {
  return error == ENOENT ? shareMissingFault(path) : faultFromErrno(error);
}

FileFault PosixFileSystem::shareLookUp(const std::string& path, EntryKind& kind) {
  FileCall call;
  call.op = FileCallOp::stat;
  const Located at = locate(path);
  call.directory = at.directory;
  if (!onShare(call, at.path)) {
    // Nothing was learned about the name, so it is refused rather than missing: a caller must not
    // take the file for absent.
    kind = EntryKind::refused;
    return FileFault::stopped;
  }
  if (call.error != 0) {
    const FileFault fault = faultFromErrno(call.error);
    // ENOENT and ENOTDIR both mean that nothing stands there. Any other fault leaves that open:
    // EACCES, for one, becomes denied and the kind refused.
    kind = fault == FileFault::noFile || fault == FileFault::noPath ? EntryKind::missing : EntryKind::refused;
    return fault;
  }
  if (S_ISREG(call.info.st_mode)) {
    kind = EntryKind::file;
  } else if (S_ISDIR(call.info.st_mode)) {
    kind = EntryKind::directory;
  } else {
    kind = EntryKind::other;
  }
  return FileFault::none;
}

// The helper fills one buffer with the names, each ended by a zero byte, and tells in `result` how
// many bytes it used. Names from before are dropped first, so a fault leaves the list empty.
FileFault PosixFileSystem::shareListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  FileCall call;
  call.op = FileCallOp::list;
  call.size = ShareHelper::dataRoom;
  const Located at = locate(path);
  call.directory = at.directory;
  std::vector<std::uint8_t> room(ShareHelper::dataRoom);
  if (!onShare(call, at.path, {}, room)) return FileFault::stopped;
  if (call.error != 0) {
    // What is missing here is the directory itself, so ENOENT is a missing path and not, as in the
    // common table, a missing file.
    return call.error == ENOENT || call.error == ENOTDIR ? FileFault::noPath : faultFromErrno(call.error);
  }
  const char* next = reinterpret_cast<const char*>(room.data());
  const char* const end = next + call.result;
  // With "A" and "MWORK" the result is 2 + 6 = 8 bytes: the first step moves on by 2, the second
  // by 6, which is the end. The step counts the zero byte too.
  while (next < end) {
    names.emplace_back(next);
    next += names.back().size() + 1;
  }
  std::sort(names.begin(), names.end());
  return FileFault::none;
}

FileFault PosixFileSystem::adoptOnShare(const FileCall& opened, FileHandle& handle, bool& regular) {
  // Whose descriptor this is depends on the kind: for an ordinary file or a directory it is a
  // number in the helper, for anything else a descriptor of this process. It must not be closed
  // before the kind is known.
  const int fd = static_cast<int>(opened.result);
  if (S_ISDIR(opened.info.st_mode)) {
    FileCall close;
    close.op = FileCallOp::close;
    close.fd = fd;
    if (!onShare(close)) return FileFault::stopped;
    return FileFault::isDirectory;
  }
  // A FIFO or a device was handed over: its bytes do not go through the
  // share.
  if (!S_ISREG(opened.info.st_mode)) return adoptOpened(fd, handle, regular);
  FileCall blocking;
  blocking.op = FileCallOp::clearNonBlocking;
  blocking.fd = fd;
  if (!onShare(blocking)) return FileFault::stopped;
  int standIn;
  // The handle has to be a number that no other open in this process can be given. An open
  // descriptor of /dev/null reserves one, and it becomes the key in shareFiles_.
  do {
    standIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  } while (standIn < 0 && errno == EINTR);
  if (standIn < 0) {
    // Kept before the helper is called, since that call may change errno. The file is then closed
    // there, as no handle would be left to close it by.
    const int error = errno;
    FileCall close;
    close.op = FileCallOp::close;
    close.fd = fd;
    onShare(close);
    return faultFromErrno(error);
  }
  shareFiles_[standIn] = ShareFile{fd, opened.info.st_dev, opened.info.st_ino};
  handle = standIn;
  regular = true;
  return FileFault::none;
}

FileFault PosixFileSystem::shareOpen(const std::string& path, int flags, FileHandle& handle, bool& regular) {
  FileCall call;
  call.op = FileCallOp::open;
  call.flags = flags;
  const Located at = locate(path);
  call.directory = at.directory;
  if (!onShare(call, at.path)) return FileFault::stopped;
  if (call.error != 0) return sharePathFault(path, call.error);
  return adoptOnShare(call, handle, regular);
}

FileFault PosixFileSystem::shareCreate(const std::string& path) {
  FileCall call;
  call.op = FileCallOp::open;
  // With O_EXCL an existing entry is a fault and is left as it is. Only the making of the file is
  // wanted, so the descriptor is closed again below, in the process that holds it.
  call.flags = O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY;
  const Located at = locate(path);
  call.directory = at.directory;
  if (!onShare(call, at.path)) return FileFault::stopped;
  if (call.error != 0) return sharePathFault(path, call.error);
  FileCall close;
  close.op = FileCallOp::close;
  close.fd = static_cast<int>(call.result);
  if (S_ISREG(call.info.st_mode) || S_ISDIR(call.info.st_mode)) {
    if (!onShare(close)) return FileFault::stopped;
  } else {
    ::close(close.fd);  // handed over
  }
  return FileFault::none;
}

FileFault PosixFileSystem::shareOpenOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) {
  // As openOutput: created exclusively, or the existing entry, following a
  // symbolic link only if one stood there when the file was looked up.
  const Located at = locate(path);
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  FileCall call;
  call.op = FileCallOp::open;
  call.directory = at.directory;
  // EEXIST is the one error that is not final here: something took the name since it was looked
  // up, and the second open below tries that entry.
  if (create) {
    call.flags = flags | O_CREAT | O_EXCL;
    if (!onShare(call, at.path)) return FileFault::stopped;
    if (call.error != 0 && call.error != EEXIST) return sharePathFault(path, call.error);
  }
  if (!create || call.error == EEXIST) {
    // Stays false when a new file was to be made: a link found then cannot have been there at the
    // look-up, so O_NOFOLLOW refuses it.
    bool wasLink = false;
    if (!create) {
      FileCall look;
      look.op = FileCallOp::statNoFollow;
      look.directory = at.directory;
      if (!onShare(look, at.path)) return FileFault::stopped;
      wasLink = look.error == 0 && S_ISLNK(look.info.st_mode);
    }
    // The same call is used again with other flags. A link put there between the look and this
    // open makes it fail with ELOOP. A look that failed counts as no link, and the open tells the
    // fault.
    call.flags = flags | (wasLink ? 0 : O_NOFOLLOW);
    if (!onShare(call, at.path)) return FileFault::stopped;
    if (call.error != 0) return sharePathFault(path, call.error);
  }
  const FileFault fault = adoptOnShare(call, handle, regular);
  if (fault == FileFault::none && !regular) keepStreamNonBlocking(handle);
  return fault;
}

FileFault PosixFileSystem::shareSize(FileHandle handle, std::uint64_t& bytes) {
  bytes = 0;
  FileCall call;
  call.op = FileCallOp::fstat;
  // The handle must be one of shareFiles_, as handleOnShare tells; at() throws for any other.
  call.fd = shareFiles_.at(handle).fd;
  if (!onShare(call)) return FileFault::stopped;
  if (call.error != 0) return faultFromErrno(call.error);
  bytes = call.info.st_size > 0 ? static_cast<std::uint64_t>(call.info.st_size) : 0;
  return FileFault::none;
}

FileFault PosixFileSystem::shareReadAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                                       std::size_t& got) {
  got = 0;
  const int fd = shareFiles_.at(handle).fd;
  // The helper takes at most dataRoom bytes a call, so a buffer of two and a half times that needs
  // three calls. After a fault `got` still counts the bytes that came before it.
  while (got < buffer.size()) {
    FileCall call;
    call.op = FileCallOp::pread;
    call.fd = fd;
    call.offset = position + got;
    call.size = std::min(buffer.size() - got, ShareHelper::dataRoom);
    if (!onShare(call, {}, {}, buffer.subspan(got, call.size))) return FileFault::stopped;
    if (call.error != 0) return faultFromErrno(call.error);
    got += static_cast<std::size_t>(call.result);
    // If the file ends exactly where a full piece did, the next call gives 0 bytes and ends the
    // loop here too.
    if (call.result < static_cast<std::int64_t>(call.size)) break;  // the end of the file
  }
  return FileFault::none;
}

FileFault PosixFileSystem::shareWrite(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  const int fd = shareFiles_.at(handle).fd;
  while (written < bytes.size()) {
    FileCall call;
    call.op = FileCallOp::write;
    call.fd = fd;
    call.size = std::min(bytes.size() - written, ShareHelper::dataRoom);
    if (!onShare(call, {}, bytes.subspan(written, call.size))) return FileFault::stopped;
    // An answer of EAGAIN (a lock held on the share) is a refusal, never
    // retried.
    if (call.error != 0) return faultFromErrno(call.error);
    // A write that takes nothing without an error would be repeated forever, so it is told as a
    // full device. A shorter write than asked for just goes round again with the rest.
    if (call.result == 0) return FileFault::full;
    written += static_cast<std::size_t>(call.result);
  }
  return FileFault::none;
}

FileFault PosixFileSystem::shareTruncate(FileHandle handle) {
  FileCall call;
  call.op = FileCallOp::truncate;
  call.fd = shareFiles_.at(handle).fd;
  if (!onShare(call)) return FileFault::stopped;
  return faultFromErrno(call.error);
}

FileFault PosixFileSystem::shareClose(FileHandle handle) {
  FileCall call;
  call.op = FileCallOp::close;
  call.fd = shareFiles_.at(handle).fd;
  // The helper's descriptor has been read from the entry by now. The entry goes before the number
  // is closed, since the system may give that number out again, and both go before the helper is
  // called, so the handle is gone even if the wait is given up.
  shareFiles_.erase(handle);
  ::close(handle);
  if (!onShare(call)) return FileFault::stopped;
  // A network file system may report a failed write only at the close, so this answer matters to
  // whoever wrote the file.
  return faultFromErrno(call.error);
}

}  // namespace kestrane::posix
