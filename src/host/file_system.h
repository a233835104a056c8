#pragma once
// The host's file system, as the subsystems see it.
//
// Paths here are host paths ("/home/sysop/Quorvo/MWORK/USERS.DAT"); turning a
// board's DOS-style path into one is the board-data subsystem's business.
// Operations report the operating system's answer as a FileFault; the caller
// turns it into the program's error code for the step it is in, by the one
// table in file_fault_codes.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrane::host {

// What the operating system said. The mapping from errno is one table, in
// posix_file_system.cpp (and in the README).
enum class FileFault {
  none,
  noPath,        // a directory of the path is missing or is not a directory
  noFile,        // the file itself is missing
  denied,        // access refused (permissions)
  locked,        // held or locked by another program
  readOnly,      // the file system is mounted read-only (a write-protected disk)
  full,          // no space left, quota or file-size limit reached
  tooManyFiles,  // no more files can be opened
  isDirectory,   // a directory stands where a file was wanted
  notReady,      // the device is not there or not ready
  media,         // the medium cannot be read
  other,
  stopped,       // a termination request ended a wait for a FIFO or device
};

enum class Access { readWrite, writeOnly, readOnly };

// `refused`: the look was refused (a directory of the path without search
// permission) or failed (a file share that went away), so whether anything
// stands there is not known.
enum class EntryKind { missing, file, directory, other, refused };

using FileHandle = int;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The host's working directory as its components: "/home/sysop" gives
  // {"home", "sysop"}, "/" gives {}; nullopt when it could not be determined.
  // It is the directory the program started in, held for the whole run: a
  // relative host path, or one below that directory, names an entry in it
  // even after it has been renamed or removed (and then nothing is found or
  // created there).
  virtual std::optional<std::vector<std::string>> workingDirectory() = 0;

  // The drives of the board's own system. A path without a drive is on the
  // current drive, whose current directory is workingDirectory(), below the
  // drive's root. A host without drives has C: alone, rooted at "/".
  virtual char currentDrive() { return 'C'; }
  // The host path of a drive's root, ending in "/"; nullopt for a drive
  // that does not exist.
  virtual std::optional<std::string> driveRoot(char drive) {
    if (drive == 'C') return std::string("/");
    return std::nullopt;
  }
  // The current directory of an existing drive, as components below its
  // root; nullopt when it could not be determined.
  virtual std::optional<std::vector<std::string>> driveDirectory(char drive) {
    if (drive == currentDrive()) return workingDirectory();
    return std::vector<std::string>{};
  }

  // What stands at a host path (following symbolic links). A name that is
  // not there is `missing` (noFile, or noPath when a directory of the path
  // is missing or is not one); a look that fails for any other reason is
  // `refused`, with the fault that says why (denied for a directory that
  // may not be searched, notReady or `other` for a share that went away).
  virtual FileFault lookUp(const std::string& path, EntryKind& kind) = 0;

  // What stands there, without the reason of a failed look.
  EntryKind entryKind(const std::string& path) {
    EntryKind kind = EntryKind::missing;
    lookUp(path, kind);
    return kind;
  }

  // The names in a host directory, "." and ".." left out, in byte order.
  virtual FileFault listDirectory(const std::string& path, std::vector<std::string>& names) = 0;

  // Opens an existing file; never creates, never truncates.
  virtual FileFault open(const std::string& path, Access access, FileHandle& handle) = 0;

  // Creates an empty ordinary file (it must not exist yet) and closes it again.
  virtual FileFault create(const std::string& path) = 0;

  // Opens a file for writing a listing, in one step: with `create`, a new
  // ordinary file made then and there (exclusively: an entry that appears
  // meanwhile, a symbolic link above all, is neither followed nor taken
  // over); without it, the existing entry, following it only if it was a
  // symbolic link already. Never truncates. `regular` tells whether the file
  // is an ordinary one (not a device or a FIFO).
  virtual FileFault openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) = 0;

  // The two handles are open on the same file (a hard link, a symbolic link).
  virtual bool sameFile(FileHandle a, FileHandle b) = 0;

  // The handle is open on an ordinary file (not a FIFO or a device), whose
  // bytes can be read at any position.
  virtual bool isOrdinaryFile(FileHandle handle) = 0;

  virtual FileFault size(FileHandle handle, std::uint64_t& bytes) = 0;

  // Reads up to buffer.size() bytes at a position; fewer only at the end of the file.
  // A FIFO or a device gives the next bytes that have come (fewer as they
  // come), so it is read from the start, in order, with `position` counting
  // what was read; FileFault::stopped when a termination request came first.
  virtual FileFault readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                           std::size_t& got) = 0;

  // Appends at the file's write position; `written` tells how much was stored
  // even when the answer is a fault.
  virtual FileFault write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) = 0;

  // Writes to a FIFO or a device (a handle that openOutput found not
  // `regular`), which may take nothing for ever: it waits for room through
  // the program's waits, which a termination request ends (FileFault::stopped,
  // with `written` telling what was taken before).
  virtual FileFault writeStream(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) = 0;

  // Cuts the file to length 0 and puts the write position at its start.
  virtual FileFault truncate(FileHandle handle) = 0;

  // Closes the handle, which is gone whatever the answer. The answer is the
  // file system's last word on what was written through it: a file share
  // reports a write it could not store (EIO, ENOSPC, EDQUOT) here.
  virtual FileFault close(FileHandle handle) = 0;
};

}  // namespace kestrane::host
