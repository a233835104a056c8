#pragma once
// An in-memory host file system for unit tests, with fault injection.
//
// The tree holds directories and files (byte contents); the working directory
// can be set. Paths are host paths: "/a/b/c"; a relative path counts from the
// working directory; repeated slashes, "." and ".." are resolved the way the
// host would.
//
// The answers follow the host: opening or creating below a missing directory
// (or below a file) answers noPath, opening a missing file noFile, opening a
// directory isDirectory, creating an existing entry `other`; reading through a
// handle opened for writing only, or writing or truncating through one opened
// for reading only, answers denied; an unknown handle answers `other`.
//
// Faults: failOn(path, op, fault, after) makes every call of `op` on that
// path after the first `after` ones answer `fault` without doing anything
// (for lookUp, the look at that path: a noFile or noPath fault makes it
// `missing`, any other `refused`; a failed close closes the handle all the
// same) (a failed write stores nothing, a failed read reads nothing). An empty
// path matches every path. Handle operations (read, write, size, truncate)
// match the path the handle was opened with. setCapacity(path, n) limits the
// file at that path to n bytes: a write that would make it longer stores what
// fits, reports that in `written` and answers full. reportSize(path, n)
// makes size() answer n for that file whatever it holds (for sizes too large
// to hold in memory).
//
// openOutput opens for writing only, as `open` does (with `create`, after
// creating the file as `create` does), and logs "open writeOnly /a/b".
//
// Every call is counted per operation and path (calls()), and opens,
// creates, truncates and closes are written to `log` as
// "open readWrite /a/b", "create /a/b", "truncate /a/b", "close /a/b".

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "testkit/file_fault_names.h"  // traces name the faults

namespace kestrane::testkit {

class FakeFileSystem : public host::FileSystem {
 public:
  enum class Op { openReadWrite, openWriteOnly, openReadOnly, create, read, write, size, truncate, list, close, lookUp };

  FakeFileSystem();

  // Building the tree.
  void addDirectory(const std::string& path);                     // with every missing parent
  void addFile(const std::string& path, std::string bytes = {});  // parents made; replaces a file
  void setWorkingDirectory(const std::string& path);              // made if missing
  void loseWorkingDirectory() { workingDirectoryKnown_ = false; }   // as when getcwd fails
  void remove(const std::string& path);                           // a file, or a directory and all in it
  void link(const std::string& path, const std::string& existing);  // a second name for a file
  void markDevice(const std::string& path);  // the file answers as a device, not an ordinary file

  // Looking at the tree.
  bool hasFile(const std::string& path) const;
  bool hasDirectory(const std::string& path) const;
  std::optional<std::string> contents(const std::string& path) const;  // nullopt: no such file

  // Faults.
  void failOn(const std::string& path, Op op, host::FileFault fault, int after = 0);
  void failOpen(const std::string& path, host::FileFault fault);  // all three access modes
  void setCapacity(const std::string& path, std::size_t bytes);
  // A bad spot at byte `position` of the file: every read that would reach it
  // answers `fault` and reads nothing, whatever reads came before.
  void failReadsReaching(const std::string& path, std::uint64_t position, host::FileFault fault);
  // A bad spot at byte `position` of the file for writes: a write that would
  // reach past it answers `fault` (none: it answers as a plain short count),
  // having stored, with `storeBefore`, the bytes before the spot (counted in
  // `written`), and otherwise nothing. It strikes the first `times` writes
  // that reach past it, or all of them when `times` is negative.
  void failWritesReaching(const std::string& path, std::uint64_t position, host::FileFault fault, bool storeBefore,
                          int times = -1);
  void reportSize(const std::string& path, std::uint64_t bytes);
  void clearFaults();

  // Counting. An empty path counts the calls on every path.
  int calls(Op op, const std::string& path = {}) const;
  int opens(const std::string& path = {}) const;  // all three access modes
  int openHandles() const { return static_cast<int>(handles_.size()); }
  std::vector<std::string> log;

  // host::FileSystem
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
  // A device takes writeStream() alone, an ordinary file write() alone: the
  // other call answers FileFault::other. Both meet the faults set for writes.
  host::FileFault write(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  host::FileFault writeStream(host::FileHandle handle, std::span<const std::uint8_t> bytes,
                              std::size_t& written) override;
  host::FileFault truncate(host::FileHandle handle) override;
  host::FileFault close(host::FileHandle handle) override;

 private:
  host::FileFault store(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written,
                        bool stream);
  struct Node {
    bool directory = false;
    bool device = false;
    std::string bytes;
    std::map<std::string, std::shared_ptr<Node>> children;  // byte order of names
  };
  struct OpenFile {
    std::string path;
    host::Access access;
    std::shared_ptr<Node> node;
    std::size_t writePosition = 0;
  };
  struct Rule {
    host::FileFault fault;
    int after;
  };
  struct Found {
    std::shared_ptr<Node> node;  // null when missing
    host::FileFault fault = host::FileFault::none;
  };

  std::vector<std::string> components(const std::string& path) const;
  std::string normal(const std::string& path) const;
  Found find(const std::string& path) const;
  std::shared_ptr<Node> makeDirectories(const std::vector<std::string>& parts);
  // Counts the call and answers the injected fault, if any.
  host::FileFault injected(Op op, const std::string& normalPath);
  OpenFile* handleFile(host::FileHandle handle);

  std::shared_ptr<Node> root_;
  std::vector<std::string> workingDirectory_;
  bool workingDirectoryKnown_ = true;
  std::map<host::FileHandle, OpenFile> handles_;
  host::FileHandle nextHandle_ = 3;
  std::map<std::pair<std::string, Op>, Rule> rules_;
  std::map<std::string, std::size_t> capacities_;
  std::map<std::string, std::pair<std::uint64_t, host::FileFault>> badSpots_;
  struct WriteSpot {
    std::uint64_t position;
    host::FileFault fault;
    bool storeBefore;
    int times;
  };
  std::map<std::string, WriteSpot> badWriteSpots_;
  std::map<std::string, std::uint64_t> reportedSizes_;
  std::map<std::pair<std::string, Op>, int> calls_;
};

}  // namespace kestrane::testkit
