// kestrane-fault-share: a file share that fails on purpose, for the tests.
//
// A FUSE passthrough over a backing directory (libfuse3, in the foreground,
// one request at a time but on several threads, so that a held request
// leaves the others answered):
//
//   kestrane-fault-share BACKING MOUNTPOINT CONTROL
//
// The control file holds the faults, one a line, and is read again whenever
// it changes (so a test can switch a fault on while the program runs; write
// it whole and rename it into place):
//
//   write NAME ERRNO [N]   every write to the file NAME that reaches into its
//                          Nth block of 512 bytes (from 1; default 1) fails
//                          with ERRNO, storing nothing: the file takes
//                          nothing from that place on, whoever writes it in
//                          whatever pieces
//   flush NAME ERRNO       closing NAME fails with ERRNO (the answer close()
//                          gives: a share reporting a write it could not store)
//   getattr NAME ERRNO     looking at NAME fails with ERRNO (the kernel's
//                          look-up of the name, stat, fstat)
//   open NAME ERRNO        opening NAME fails with ERRNO
//   read NAME ERRNO        reading NAME fails with ERRNO
//   slow NAME MS           every write to NAME takes MS milliseconds first
//   hold NAME OP [N]       the share takes every OP (read, write or open;
//                          for write, one that reaches into the Nth block of
//                          512 bytes) of NAME and holds it unanswered until
//                          the line is taken out of the control file (the
//                          other requests are answered meanwhile);
//                          CONTROL.held exists while it holds one
//
// NAME is the last component of a path ("KESTRANE.TXT", "MWORK"); ERRNO is
// a name (EAGAIN, EIO, ENOSPC, EDQUOT, ENOTCONN, ESTALE, EACCES) or a number.
// The kernel caches
// nothing (every look-up and attribute comes here) and writes go straight
// through (direct I/O), so each write(2) of the program is one write here.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Fault {
  std::string op;
  std::string name;
  int error = 0;   // for slow: the milliseconds
  long from = 1;   // write: the first block of 512 bytes that fails
  std::string what;  // hold: the operation held
};

struct Share {
  int backing = -1;
  std::string control;
  struct timespec controlChanged {};
  ino_t controlInode = 0;
  off_t controlSize = -1;
  std::vector<Fault> faults;
};

Share share;

int errnoNamed(const std::string& name) {
  static const std::map<std::string, int> names = {
      {"EAGAIN", EAGAIN}, {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
      {"ENOTCONN", ENOTCONN}, {"ESTALE", ESTALE}, {"EACCES", EACCES}, {"EBUSY", EBUSY},
      {"ENXIO", ENXIO},   {"EROFS", EROFS},   {"EFBIG", EFBIG},
  };
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  return std::atoi(name.c_str());
}

// Reads the control file again if it changed since the last look.
void refreshFaults() {
  struct stat info {};
  if (::stat(share.control.c_str(), &info) != 0) {
    share.faults.clear();
    share.controlSize = -1;
    return;
  }
  if (info.st_ino == share.controlInode && info.st_size == share.controlSize &&
      info.st_mtim.tv_sec == share.controlChanged.tv_sec && info.st_mtim.tv_nsec == share.controlChanged.tv_nsec) {
    return;
  }
  share.controlInode = info.st_ino;
  share.controlSize = info.st_size;
  share.controlChanged = info.st_mtim;
  share.faults.clear();
  std::ifstream in(share.control);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Fault fault;
    std::string value;
    if (!(words >> fault.op >> fault.name >> value)) continue;
    if (fault.op == "hold") {
      fault.what = value;
    } else {
      fault.error = fault.op == "slow" ? std::atoi(value.c_str()) : errnoNamed(value);
    }
    if (!(words >> fault.from)) fault.from = 1;
    share.faults.push_back(fault);
  }
}

std::string lastComponent(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// The fault for an operation on a path, if one is set: its errno, else 0.
const Fault* faultFor(const char* op, const char* path) {
  refreshFaults();
  const std::string name = lastComponent(path);
  for (const Fault& fault : share.faults) {
    if (fault.op == op && fault.name == name) return &fault;
  }
  return nullptr;
}

// The daemon answers requests on several threads, so that one held leaves
// the rest of the share answering; each request takes the share's state
// (the faults, the control file) for itself, one at a time.
std::mutex shareMutex;

// Takes the share for one request. A request that a hold of `op` on its
// path is set for (a write: one reaching past `reach` bytes) is held first,
// unanswered, while the hold stays set, looking at the control file every
// 10 ms; CONTROL.held exists meanwhile.
class Serial {
 public:
  Serial() : lock_(shareMutex) {}
  Serial(const char* op, const char* path, off_t reach) : lock_(shareMutex) {
    const std::string name = lastComponent(path);
    const std::string marker = share.control + ".held";
    bool holding = false;
    for (;;) {
      refreshFaults();
      bool held = false;
      for (const Fault& fault : share.faults) {
        if (fault.op == "hold" && fault.name == name && fault.what == op && reach > (fault.from - 1) * 512) held = true;
      }
      if (!held) break;
      if (!holding) {
        const std::ofstream created(marker);
        holding = true;
      }
      lock_.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lock_.lock();
    }
    if (holding) ::unlink(marker.c_str());
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

int injected(const char* op, const char* path) {
  const Fault* fault = faultFor(op, path);
  return fault == nullptr ? 0 : -fault->error;
}

// A path of the share as the *at() calls take it in the backing directory.
std::string relative(const char* path) {
  while (*path == '/') ++path;
  return *path == '\0' ? "." : path;
}

int answer(int result) { return result < 0 ? -errno : result; }

void* shareInit(struct fuse_conn_info*, struct fuse_config* config) {
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  config->direct_io = 1;
  config->use_ino = 1;
  return nullptr;
}

int shareGetattr(const char* path, struct stat* info, struct fuse_file_info* file) {
  const Serial serial;
  if (int error = injected("getattr", path)) return error;
  if (file != nullptr) return answer(::fstat(static_cast<int>(file->fh), info));
  return answer(::fstatat(share.backing, relative(path).c_str(), info, AT_SYMLINK_NOFOLLOW));
}

int shareReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
                 enum fuse_readdir_flags) {
  const Serial serial;
  const int fd = ::openat(share.backing, relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return -error;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  ::closedir(dir);
  return 0;
}

int shareOpen(const char* path, struct fuse_file_info* file) {
  const Serial serial("open", path, 1);
  if (int error = injected("open", path)) return error;
  const int flags = file->flags & ~(O_CREAT | O_EXCL | O_NOCTTY);
  const int fd = ::openat(share.backing, relative(path).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  file->direct_io = 1;
  return 0;
}

int shareCreate(const char* path, mode_t mode, struct fuse_file_info* file) {
  const Serial serial("open", path, 1);
  if (int error = injected("open", path)) return error;
  const int fd = ::openat(share.backing, relative(path).c_str(), file->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  file->direct_io = 1;
  return 0;
}

int shareRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
  const Serial serial("read", path, 1);
  if (int error = injected("read", path)) return error;
  return answer(static_cast<int>(::pread(static_cast<int>(file->fh), buffer, size, offset)));
}

int shareWrite(const char* path, const char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
  const Serial serial("write", path, offset + static_cast<off_t>(size));
  if (const Fault* slow = faultFor("slow", path)) std::this_thread::sleep_for(std::chrono::milliseconds(slow->error));
  if (const Fault* fault = faultFor("write", path);
      fault != nullptr && offset + static_cast<off_t>(size) > (fault->from - 1) * 512) {
    return -fault->error;
  }
  return answer(static_cast<int>(::pwrite(static_cast<int>(file->fh), buffer, size, offset)));
}

int shareTruncate(const char* path, off_t size, struct fuse_file_info* file) {
  const Serial serial;
  if (file != nullptr) return answer(::ftruncate(static_cast<int>(file->fh), size));
  const int fd = ::openat(share.backing, relative(path).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int result = answer(::ftruncate(fd, size));
  ::close(fd);
  return result;
}

int shareFlush(const char* path, struct fuse_file_info*) {
  const Serial serial;
  return injected("flush", path);
}

int shareRelease(const char*, struct fuse_file_info* file) {
  ::close(static_cast<int>(file->fh));
  return 0;
}

int shareUnlink(const char* path) { return answer(::unlinkat(share.backing, relative(path).c_str(), 0)); }

int shareMkdir(const char* path, mode_t mode) { return answer(::mkdirat(share.backing, relative(path).c_str(), mode)); }

int shareRmdir(const char* path) { return answer(::unlinkat(share.backing, relative(path).c_str(), AT_REMOVEDIR)); }

int shareUtimens(const char* path, const struct timespec times[2], struct fuse_file_info* file) {
  const Serial serial;
  if (file != nullptr) return answer(::futimens(static_cast<int>(file->fh), times));
  return answer(::utimensat(share.backing, relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int shareStatfs(const char*, struct statvfs* info) { return answer(::fstatvfs(share.backing, info)); }

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT CONTROL\n", argv[0]);
    return 2;
  }
  share.backing = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (share.backing < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // libfuse leaves the working directory for "/": the control file is held
  // by its absolute path.
  share.control = argv[3];
  if (share.control.front() != '/') {
    char* here = ::getcwd(nullptr, 0);
    if (here != nullptr) share.control = std::string(here) + "/" + share.control;
    std::free(here);
  }

  struct fuse_operations operations {};
  operations.init = shareInit;
  operations.getattr = shareGetattr;
  operations.readdir = shareReaddir;
  operations.open = shareOpen;
  operations.create = shareCreate;
  operations.read = shareRead;
  operations.write = shareWrite;
  operations.truncate = shareTruncate;
  operations.flush = shareFlush;
  operations.release = shareRelease;
  operations.unlink = shareUnlink;
  operations.mkdir = shareMkdir;
  operations.rmdir = shareRmdir;
  operations.utimens = shareUtimens;
  operations.statfs = shareStatfs;

  // In the foreground, the share's own name in the mount table.
  std::vector<std::string> arguments = {argv[0], "-f", "-o", "fsname=kestrane-fault-share,subtype=fault", argv[2]};
  std::vector<char*> fuseArgv;
  fuseArgv.reserve(arguments.size());
  for (std::string& argument : arguments) fuseArgv.push_back(argument.data());
  return fuse_main(static_cast<int>(fuseArgv.size()), fuseArgv.data(), &operations, nullptr);
}
