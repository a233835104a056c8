#pragma once
// One call on a file or a directory, held as data: the share helper makes
// it in a process of its own (see share_helper.h), from the same
// description as this process would.

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

namespace kestrane::posix {

enum class FileCallOp : std::uint8_t {
  statfs,            // the directory at the path: is it on a share? (onShare)
  stat,              // fstatat, following a symbolic link (info)
  statNoFollow,      // fstatat of the entry itself (info)
  open,              // openat with `flags` (mode 0666), then fstat (info); result: the descriptor
  clearNonBlocking,  // the descriptor waits from now on
  fstat,             // info
  pread,             // up to `size` bytes at `offset` into the data, fewer only at the end; result: the count
  write,             // one write(2) of `size` bytes of the data; result: the count
  truncate,          // cut to length 0 (not when empty already) and the position at the start
  close,
  list,  // the names of the directory, "." and ".." left out, each ended by a 0 byte,
         // into at most `size` bytes of the data; result: the bytes
};

struct FileCall {
  FileCallOp op = FileCallOp::stat;
  int directory = AT_FDCWD;  // a path call's path is relative to it
  int fd = -1;               // a descriptor call's descriptor
  int flags = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // The answer.
  std::int64_t result = 0;
  int error = 0;  // the errno of a call that failed; 0 when it did not
  bool onShare = false;
  struct stat info {};
};

// Makes the call: `path` for the path calls; `data` the bytes to write or
// the room to read or list into.
void makeFileCall(FileCall& call, const char* path, std::uint8_t* data);

// The file system of the descriptor is a network or FUSE share.
bool descriptorOnShare(int fd);

}  // namespace kestrane::posix
