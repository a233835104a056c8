#pragma once
// The file system of Windows. A host path is a drive's root ("C:/") and the
// names below it, joined by "/", in code page 437; it reaches Windows as
// UTF-16. The drives are Windows' own, the current drive and directory
// those of the process when the file system is made.
//
// Files are opened with every sharing mode, so that the board package can go
// on reading and writing its files meanwhile; a file that another program
// holds without sharing (or has locked) answers FileFault::locked.
//
// A call on a local drive is made directly: it answers at once. A call on a
// network drive (or a UNC path) may go unanswered for long, and Windows
// cannot watch it: it is a long call (call_worker.h), whose end is waited
// for through the program's waits, the world brought up to date once it has
// taken a moment. One given up on (Esc and the second after it, a second
// Esc, a termination request) answers FileFault::stopped, and so does every
// later call on a network drive.

#include <windows.h>

#include <array>
#include <functional>
#include <map>

#include "host/file_system.h"
#include "windows/call_worker.h"
#include "windows/waits.h"

namespace kestrane::windows {

class WindowsFileSystem final : public host::FileSystem {
 public:
  // What Windows says a drive's root is (GetDriveTypeW).
  using DriveType = std::function<UINT(const wchar_t* root)>;

  explicit WindowsFileSystem(Waits& waits, DriveType driveType = GetDriveTypeW);
  ~WindowsFileSystem() override;
  WindowsFileSystem(const WindowsFileSystem&) = delete;
  WindowsFileSystem& operator=(const WindowsFileSystem&) = delete;

  std::optional<std::vector<std::string>> workingDirectory() override { return workingDirectory_; }
  char currentDrive() override { return currentDrive_; }
  std::optional<std::string> driveRoot(char drive) override;
  std::optional<std::vector<std::string>> driveDirectory(char drive) override;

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
  struct Open {
    HANDLE handle;
    bool remote;  // on a network drive
  };
  const Open* openOf(host::FileHandle handle) const;
  HANDLE handleOf(host::FileHandle handle) const;
  host::FileHandle adopt(HANDLE handle, bool remote);
  // The path is on a network drive.
  bool remote(const std::string& path);
  // Makes `call` here, or as a long call when `remote`; false when the wait
  // for it was given up. The call owns what it touches (call_worker.h).
  bool make(bool remote, const std::function<void()>& call);

  DriveType driveType_;
  CallWorker calls_;
  char currentDrive_ = 'C';
  std::optional<std::vector<std::string>> workingDirectory_;
  std::map<host::FileHandle, Open> handles_;
  host::FileHandle nextHandle_ = 3;
  std::array<std::optional<bool>, 26> remoteDrives_{};  // drives asked about
};

// The components of a Windows directory path below its drive ("Z:\tmp\a"
// gives {"tmp", "a"}), in code page 437; nullopt for a path without a drive
// or with a name that code page 437 cannot write.
std::optional<std::vector<std::string>> componentsBelowDrive(std::wstring_view path);

}  // namespace kestrane::windows
