#pragma once
// The file system of Windows. A host path is a drive's root ("C:/") and the
// names below it, joined by "/", in code page 437; it reaches Windows as
// UTF-16. The drives are Windows' own, the current drive and directory
// those of the process when the file system is made.
//
// Files are opened with every sharing mode, so that the board package can go
// on reading and writing its files meanwhile; a file that another program
// holds without sharing (or has locked) answers FileFault::locked.

#include <windows.h>

#include <map>

#include "host/file_system.h"
#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;

class WindowsFileSystem final : public FileSystem {
 public:
  // A call on a file cannot be watched: `waits` brings the world up to date
  // before it (WaitKind::unwatched).
  explicit WindowsFileSystem(Waits& waits);
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  std::optional<std::vector<std::string>> workingDirectory() override { return workingDirectory_; }
  char currentDrive() override { return currentDrive_; }
  std::optional<std::string> driveRoot(char drive) override;
  std::optional<std::vector<std::string>> driveDirectory(char drive) override;

  FileFault lookUp(const std::string& path, EntryKind& kind) override;
  FileFault listDirectory(const std::string& path, std::vector<std::string>& names) override;
  FileFault open(const std::string& path, Access access, FileHandle& handle) override;
  FileFault create(const std::string& path) override;
  FileFault openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) override;
  bool sameFile(FileHandle a, FileHandle b) override;
  bool isOrdinaryFile(FileHandle handle) override;
  FileFault size(FileHandle handle, std::uint64_t& bytes) override;
  FileFault readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                   std::size_t& got) override;
  FileFault write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  FileFault writeStream(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override;
  FileFault truncate(FileHandle handle) override;
  FileFault close(FileHandle handle) override;

 private:
  void beforeCall() { waits_.beforeUnwatchedCall(); }
  HANDLE handleOf(FileHandle handle) const;
  FileHandle adopt(HANDLE handle);
  // The fault of a failed open or create of `path`: a refusal for a
  // directory standing there is isDirectory.
  FileFault openFault(const std::wstring& path) const;

  Waits& waits_;
  char currentDrive_ = 'C';
  std::optional<std::vector<std::string>> workingDirectory_;
  std::map<FileHandle, HANDLE> handles_;
  FileHandle nextHandle_ = 3;
};

// The components of a Windows directory path below its drive ("Z:\tmp\a"
// gives {"tmp", "a"}), in code page 437; nullopt for a path without a drive
// or with a name that code page 437 cannot write.
std::optional<std::vector<std::string>> componentsBelowDrive(std::wstring_view path);

}  // namespace kestrane::windows
