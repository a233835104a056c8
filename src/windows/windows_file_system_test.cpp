#include "windows/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/ascii.h"
#include "boarddata/full_form.h"
#include "boarddata/host_path.h"
#include "windows/termination.h"
#include "windows/waits.h"

namespace kestrane::windows {

using namespace host;
namespace {

// The program's waits, which nothing here ends, and how often they brought
// the world up to date.
struct TestWaits : WaitPreparer {
  Termination termination;
  WaitPreparation preparation;
  Waits waits{termination, preparation};
  int prepared = 0;
  TestWaits() { preparation.add(*this); }
  void prepareForWait(WaitKind) override { ++prepared; }
};

// Every drive a network drive, as Windows would tell of a mapped share.
UINT networkDrive(const wchar_t*) { return DRIVE_REMOTE; }

// A fresh directory under the temporary directory, removed with what it holds.
class TempDirectory {
 public:
  TempDirectory() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    path_ =
        std::wstring(base) + L"kestrane-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempDirectory() { removeAll(path_); }
  // Its host path ("C:/users/.../kestrane-1-1").
  std::string host() const {
    std::string bytes;
    for (wchar_t c : path_) bytes.push_back(c == L'\\' ? '/' : static_cast<char>(c));
    return bytes;
  }
  std::wstring wide(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  static void removeAll(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring full = directory + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeAll(full);
        } else {
          SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(directory.c_str());
  }
  std::wstring path_;
};

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// On a local drive and on a network drive alike; a call on a local drive
// answers at once, and brings nothing up to date.
TEST(WindowsFileSystem, CreatesOpensReadsWritesAndCuts) {
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network);
    TempDirectory dir;
    TestWaits testWaits;
    WindowsFileSystem files(testWaits.waits, network ? WindowsFileSystem::DriveType(networkDrive)
                                                     : WindowsFileSystem::DriveType(GetDriveTypeW));
    const std::string path = dir.host() + "/USERS.DAT";
    ASSERT_EQ(files.create(path), FileFault::none);
    EXPECT_EQ(files.create(path), FileFault::other);  // it must not exist yet
    FileHandle handle = -1;
    ASSERT_EQ(files.open(path, Access::readWrite, handle), FileFault::none);
    std::size_t written = 0;
    ASSERT_EQ(files.write(handle, bytesOf("0123456789"), written), FileFault::none);
    EXPECT_EQ(written, 10u);
    std::uint64_t size = 0;
    ASSERT_EQ(files.size(handle, size), FileFault::none);
    EXPECT_EQ(size, 10u);
    std::uint8_t buffer[8] = {};
    std::size_t got = 0;
    ASSERT_EQ(files.readAt(handle, 6, buffer, got), FileFault::none);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "6789");  // fewer only at the end
    ASSERT_EQ(files.truncate(handle), FileFault::none);
    ASSERT_EQ(files.size(handle, size), FileFault::none);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(files.isOrdinaryFile(handle));
    EXPECT_EQ(files.close(handle), FileFault::none);
    std::vector<std::string> names;
    ASSERT_EQ(files.listDirectory(dir.host(), names), FileFault::none);
    EXPECT_EQ(names, std::vector<std::string>{"USERS.DAT"});
    EntryKind kind = EntryKind::missing;
    EXPECT_EQ(files.lookUp(path, kind), FileFault::none);
    EXPECT_EQ(kind, EntryKind::file);
    if (!network) {
      EXPECT_EQ(testWaits.prepared, 0);
    }
  }
}

// A call on a network drive that does not answer (here a read of a pipe
// nobody writes to, on a UNC path): a termination request ends the wait
// for it, and it and every later call there answer stopped; a local drive
// still answers.
TEST(WindowsFileSystem, ACallOnANetworkDriveThatDoesNotAnswerIsGivenUp) {
  const std::wstring pipeName = L"\\\\.\\pipe\\kestrane-share-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server =
      CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  TempDirectory dir;
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  std::string path;
  for (wchar_t c : pipeName) path.push_back(static_cast<char>(c));
  FileHandle handle = -1;
  ASSERT_EQ(files.open(path, Access::readWrite, handle), FileFault::none);
  std::thread later([&] {
    Sleep(150);
    testWaits.termination.request();
  });
  std::uint8_t buffer[16];
  std::size_t got = 0;
  EXPECT_EQ(files.readAt(handle, 0, buffer, got), FileFault::stopped);
  later.join();
  EXPECT_EQ(testWaits.prepared, 1);  // it took long
  EntryKind kind = EntryKind::missing;
  EXPECT_EQ(files.lookUp(path, kind), FileFault::stopped);
  EXPECT_EQ(files.create(dir.host() + "/LOCAL.DAT"), FileFault::none);
  DWORD written = 0;
  WriteFile(server, "x", 1, &written, nullptr);  // the read left behind ends
  Sleep(50);
  CloseHandle(server);
}

TEST(WindowsFileSystem, MissingEntriesDirectoriesAndTheirFaults) {
  TempDirectory dir;
  CreateDirectoryW(dir.wide(L"MWORK").c_str(), nullptr);
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  EntryKind kind = EntryKind::file;
  EXPECT_EQ(files.lookUp(dir.host() + "/MWORK", kind), FileFault::none);
  EXPECT_EQ(kind, EntryKind::directory);
  EXPECT_EQ(files.lookUp(dir.host() + "/NONE.DAT", kind), FileFault::noFile);
  EXPECT_EQ(kind, EntryKind::missing);
  EXPECT_EQ(files.lookUp(dir.host() + "/NONE/X.DAT", kind), FileFault::noPath);
  EXPECT_EQ(kind, EntryKind::missing);

  FileHandle handle = -1;
  EXPECT_EQ(files.open(dir.host() + "/NONE/FAREA.DAT", Access::readWrite, handle), FileFault::noPath);
  EXPECT_EQ(files.open(dir.host() + "/FAREA.DAT", Access::readWrite, handle), FileFault::noFile);
  EXPECT_EQ(files.open(dir.host() + "/MWORK", Access::readOnly, handle), FileFault::isDirectory);
  EXPECT_EQ(files.create(dir.host() + "/NONE/FAREA.DAT"), FileFault::noPath);
}

// Another program that holds a file without sharing: every open of it is
// refused as held by another program; our own opens share with each other.
TEST(WindowsFileSystem, AFileHeldWithoutSharingIsLocked) {
  TempDirectory dir;
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  const std::string path = dir.host() + "/USERS.DAT";
  ASSERT_EQ(files.create(path), FileFault::none);
  FileHandle first = -1, second = -1;
  ASSERT_EQ(files.open(path, Access::readWrite, first), FileFault::none);
  ASSERT_EQ(files.open(path, Access::readOnly, second), FileFault::none);
  EXPECT_TRUE(files.sameFile(first, second));
  files.close(first);
  files.close(second);

  HANDLE held = CreateFileW(dir.wide(L"USERS.DAT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (Access access : {Access::readWrite, Access::writeOnly, Access::readOnly}) {
    FileHandle handle = -1;
    EXPECT_EQ(files.open(path, access, handle), FileFault::locked);
  }
  CloseHandle(held);
}

TEST(WindowsFileSystem, ListsADirectoryInByteOrder) {
  TempDirectory dir;
  for (const wchar_t* name : {L"b.dat", L"MWORK", L"A.DAT", L"caf\u00E9"}) {
    CloseHandle(CreateFileW(dir.wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  }
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  std::vector<std::string> names;
  ASSERT_EQ(files.listDirectory(dir.host(), names), FileFault::none);
  EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "MWORK", "b.dat", "caf\x82"}));
  EXPECT_EQ(files.listDirectory(dir.host() + "/NONE", names), FileFault::noPath);
}

// The drives are Windows' own: the current drive and directory of the
// process, and a root for each drive that exists.
TEST(WindowsFileSystem, TheDrivesAndTheCurrentDirectoryAreWindows) {
  TempDirectory dir;
  CreateDirectoryW(dir.wide(L"BBS").c_str(), nullptr);
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.wide(L"BBS").c_str()));
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  SetCurrentDirectoryW(before);

  const std::string host = dir.host();
  EXPECT_EQ(files.currentDrive(), host[0]);
  const std::optional<std::vector<std::string>> working = files.workingDirectory();
  ASSERT_TRUE(working);
  std::string joined;
  for (const std::string& name : *working) joined += "/" + name;
  EXPECT_TRUE(base::ascii::equalIgnoringCase(host.substr(2) + "/BBS", joined)) << joined;
  EXPECT_EQ(files.driveRoot(host[0]), (std::string{host[0], ':', '/'}));

  DWORD drives = GetLogicalDrives();
  int missing = 25;
  while (missing > 0 && (drives & (1u << missing)) != 0) --missing;
  EXPECT_EQ(files.driveRoot(static_cast<char>('A' + missing)), std::nullopt);
}

// The board's DOS paths reach the files by the full form and the host names,
// as on Linux: exact, then ignoring case, then the short form of a directory.
TEST(WindowsFileSystem, BoardPathsFindTheirFiles) {
  TempDirectory dir;
  CreateDirectoryW(dir.wide(L"QuorvoBoard").c_str(), nullptr);
  CreateDirectoryW(dir.wide(L"QuorvoBoard\\mwork").c_str(), nullptr);
  CloseHandle(CreateFileW(dir.wide(L"QuorvoBoard\\mwork\\users.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                          nullptr));
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.wide(L"").c_str()));
  TestWaits testWaits;
  WindowsFileSystem files(testWaits.waits);
  SetCurrentDirectoryW(before);

  const std::string expected = dir.host() + "/QuorvoBoard/mwork/users.dat";
  for (const char* item :
       {"QUORVOBO.ARD\\MWORK\\USERS.DAT", "quorvoboard\\MWORK\\USERS.DAT", "QuorvoBoard/mwork/users.dat"}) {
    const boarddata::HostPath found = boarddata::findHostPath(files, boarddata::fullForm(item, files));
    EXPECT_EQ(found.fault, FileFault::none) << item;
    EXPECT_TRUE(base::ascii::equalIgnoringCase(found.path, expected)) << item << " " << found.path;
  }
  const boarddata::HostPath missing =
      boarddata::findHostPath(files, boarddata::fullForm("QUORVOBO.ARD\\MWORK\\USERS.SUP", files));
  EXPECT_EQ(missing.fault, FileFault::noFile);
}

}  // namespace
}  // namespace kestrane::windows
