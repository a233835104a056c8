#include "posix/file_call.h"

#include <dirent.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/posix_file_system.h"

namespace kestrane::posix {

namespace {

void openAndLook(FileCall& call, const char* path) {
  int fd;
  do {
    fd = ::openat(call.directory, path, call.flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    call.error = errno;
    return;
  }
  if (::fstat(fd, &call.info) != 0) {
    call.error = errno;
    ::close(fd);
    return;
  }
  call.result = fd;
}

void listNames(FileCall& call, const char* path, std::uint8_t* data) {
  int fd;
  do {
    fd = ::openat(call.directory, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    call.error = errno;
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    call.error = errno;
    ::close(fd);
    return;
  }
  std::uint64_t used = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      call.error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::size_t length = std::strlen(entry->d_name) + 1;
    if (used + length > call.size) {
      call.error = ENOMEM;  // more names than the room holds
      break;
    }
    std::memcpy(data + used, entry->d_name, length);
    used += length;
  }
  ::closedir(dir);
  call.result = static_cast<std::int64_t>(used);
}

}  // namespace

bool descriptorOnShare(int fd) {
  struct statfs info {};
  return ::fstatfs(fd, &info) == 0 && isShareFileSystem(static_cast<std::int64_t>(info.f_type));
}

void makeFileCall(FileCall& call, const char* path, std::uint8_t* data) {
  call.result = 0;
  call.error = 0;
  switch (call.op) {
    case FileCallOp::statfs: {
      if (call.directory != AT_FDCWD && std::strcmp(path, ".") == 0) {
        call.onShare = descriptorOnShare(call.directory);
        return;
      }
      int fd;
      do {
        fd = ::openat(call.directory, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) {
        call.error = errno;
        return;
      }
      call.onShare = descriptorOnShare(fd);
      ::close(fd);
      return;
    }
    case FileCallOp::stat:
    case FileCallOp::statNoFollow:
      if (::fstatat(call.directory, path, &call.info, call.op == FileCallOp::stat ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        call.error = errno;
      }
      return;
    case FileCallOp::open: openAndLook(call, path); return;
    case FileCallOp::clearNonBlocking: ::fcntl(call.fd, F_SETFL, ::fcntl(call.fd, F_GETFL) & ~O_NONBLOCK); return;
    case FileCallOp::fstat:
      if (::fstat(call.fd, &call.info) != 0) call.error = errno;
      return;
    case FileCallOp::pread: {
      std::uint64_t got = 0;
      while (got < call.size) {
        const ssize_t n = ::pread(call.fd, data + got, call.size - got, static_cast<off_t>(call.offset + got));
        if (n > 0) {
          got += static_cast<std::uint64_t>(n);
        } else if (n == 0) {
          break;
        } else if (errno != EINTR) {
          call.error = errno;
          break;
        }
      }
      call.result = static_cast<std::int64_t>(got);
      return;
    }
    case FileCallOp::write: {
      ssize_t n;
      do {
        n = ::write(call.fd, data, call.size);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        call.error = errno;
      } else {
        call.result = n;
      }
      return;
    }
    case FileCallOp::truncate: {
      // A file that is empty already is not cut again (see
      // PosixFileSystem::truncate).
      struct stat info {};
      if (::fstat(call.fd, &info) != 0) {
        call.error = errno;
        return;
      }
      const int flags = ::fcntl(call.fd, F_GETFL);
      if (flags < 0) {
        call.error = errno;
        return;
      }
      if (info.st_size != 0 || !S_ISREG(info.st_mode) || (flags & O_ACCMODE) == O_RDONLY) {
        int result;
        do {
          result = ::ftruncate(call.fd, 0);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
          call.error = errno;
          return;
        }
      }
      if (::lseek(call.fd, 0, SEEK_SET) < 0) call.error = errno;
      return;
    }
    case FileCallOp::close:
      if (::close(call.fd) != 0 && errno != EINTR) call.error = errno;
      return;
    case FileCallOp::list: listNames(call, path, data); return;
  }
}

}  // namespace kestrane::posix
