// Preloaded into the program by an end-to-end test (LD_PRELOAD): on a FIFO
// named KESTRANE.CFG or USERS.SUP, the first read fails with EINTR, as when a
// signal comes, and the second with EAGAIN, as when the bytes announced are
// not there after all. What a real system gives only by chance, on demand.
// Every other read is the system's own.

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace {

struct Target {
  const char* suffix;
  int reads;
};

Target targets[] = {{"/KESTRANE.CFG", 0}, {"/USERS.SUP", 0}};

// The target a descriptor is open on, if it is a FIFO of one of those names.
Target* targetOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return nullptr;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t length = readlink(link, path, sizeof path);
  if (length <= 0) return nullptr;
  const std::string_view name(path, static_cast<std::size_t>(length));
  for (Target& target : targets) {
    if (name.ends_with(target.suffix)) return &target;
  }
  return nullptr;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  if (Target* target = targetOf(fd)) {
    const int n = target->reads++;
    if (n == 0) {
      errno = EINTR;
      return -1;
    }
    if (n == 1) {
      errno = EAGAIN;
      return -1;
    }
  }
  return real(fd, buffer, size);
}
