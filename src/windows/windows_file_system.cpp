/*
 * Carries out the program's file operations with Win32 calls, taking code page 437 paths and
 * answering with FileFaults. Open files are known to callers by numbers, which handles_ maps to
 * the Windows handle and to whether it lies on a network drive. On such a drive, look-ups,
 * listings, opens, transfers and closes run through make, which may give up on a call that has not
 * answered; the method then returns FileFault::stopped. Because such a call can outlive the method
 * that began it, its lambda holds its inputs by value and its results in a shared_ptr.
 */
#include "windows/windows_file_system.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "base/ascii.h"
#include "windows/wide_text.h"
#include "windows/windows_faults.h"

namespace kestrane::windows {

using host::Access;
using host::EntryKind;
using host::FileFault;
using host::FileHandle;

namespace {

// Other programs may read, write, rename or delete a file while it is open here.
constexpr DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool hasDrive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

std::wstring wide(const std::string& path) { return wideFromCp437(path); }

// The full path Windows makes of a path; empty when it cannot.
std::wstring fullPathOf(const std::wstring& path) {
  // GetFullPathNameW returns the length without the terminator when the path fits, and otherwise
  // the size needed with it. So a length below the buffer's size means success, and anything else
  // means another round with a larger buffer.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length + 1);
  }
}

// The fault of a failed open or create of `path`, Windows' `error`: a
// refusal for a directory standing there is isDirectory.
FileFault openFault(DWORD error, const std::wstring& path) {
  if (error == ERROR_ACCESS_DENIED) {
    // The error came in as an argument, so this call may change the thread's last error without
    // harm to the answer.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return FileFault::isDirectory;
    }
  }
  return faultFromWindowsError(error);
}

// Opens (or creates) a file with every sharing mode: the handle, or the
// fault.
struct Opening {
  HANDLE handle = INVALID_HANDLE_VALUE;
  FileFault fault = FileFault::none;
  // Set by openOutput alone: the handle is a disk file, not a device or a pipe.
  bool regular = false;
};

// Sets both handle and fault each time, so a second try on the same Opening leaves nothing of the
// first one's fault.
void openFile(Opening& opening, const std::wstring& name, DWORD desired, DWORD disposition) {
  opening.handle =
      CreateFileW(name.c_str(), desired, everySharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  opening.fault = opening.handle == INVALID_HANDLE_VALUE ? openFault(GetLastError(), name) : FileFault::none;
}

}  // namespace

// Splits a path with a drive letter into its names, at either slash. "C:\a\\b/" gives "a" and "b",
// since empty names are skipped; "C:\" gives an empty list, which is the root and not a failure.
// Without a drive, or with a name that has no code page 437 form, the answer is nullopt.
std::optional<std::vector<std::string>> componentsBelowDrive(std::wstring_view path) {
  if (!hasDrive(path)) return std::nullopt;
  path.remove_prefix(2);
  std::vector<std::string> components;
  while (!path.empty()) {
    const std::size_t end = path.find_first_of(L"\\/");
    const std::wstring_view name = path.substr(0, end);
    if (!name.empty()) {
      std::optional<std::string> bytes = cp437FromWide(name);
      if (!bytes) return std::nullopt;
      components.push_back(std::move(*bytes));
    }
    if (end == std::wstring_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return components;
}

// The current drive and directory are read once, here; driveRoot and driveDirectory answer from
// these members for that drive. Where neither the long nor the short form can be written in code
// page 437, workingDirectory_ stays nullopt.
WindowsFileSystem::WindowsFileSystem(Waits& waits, DriveType driveType)
    : driveType_(std::move(driveType)), calls_(waits) {
  const std::wstring current = fullPathOf(L".");
  if (hasDrive(current)) {
    currentDrive_ = base::ascii::upper(static_cast<char>(current[0]));
    workingDirectory_ = componentsBelowDrive(current);
    if (!workingDirectory_) {
      // A name that code page 437 cannot write: the short names may.
      std::wstring shortForm(MAX_PATH, L'\0');
      const DWORD length = GetShortPathNameW(current.c_str(), shortForm.data(), static_cast<DWORD>(shortForm.size()));
      if (length > 0 && length < shortForm.size()) {
        shortForm.resize(length);
        workingDirectory_ = componentsBelowDrive(shortForm);
      }
    }
  }
}

WindowsFileSystem::~WindowsFileSystem() {
  // A handle on a network drive whose call was given up on is left open:
  // closing it could wait as long.
  for (const auto& [number, open] : handles_) {
    if (!open.remote || !calls_.lost()) CloseHandle(open.handle);
  }
}

std::optional<std::string> WindowsFileSystem::driveRoot(char drive) {
  drive = base::ascii::upper(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
  // The current drive is accepted without asking for its type.
  if (drive != currentDrive_ && driveType_(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return std::string{drive, ':', '/'};
}

std::optional<std::vector<std::string>> WindowsFileSystem::driveDirectory(char drive) {
  drive = base::ascii::upper(drive);
  // For a drive that has no full path, fullPathOf gives an empty string and the result is nullopt.
  if (drive == currentDrive_) return workingDirectory_;
  // "D:" alone is the current directory of drive D:.
  return componentsBelowDrive(fullPathOf(std::wstring{static_cast<wchar_t>(drive), L':'}));
}

// Tells whether work on the path has to go through the worker. Two leading slashes of either kind
// name a share; otherwise the drive letter decides.
bool WindowsFileSystem::remote(const std::string& path) {
  if (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\')) return true;
  if (path.size() < 2 || path[1] != ':') return false;
  const char drive = base::ascii::upper(path[0]);
  if (drive < 'A' || drive > 'Z') return false;
  // Each letter is asked about once and the answer kept, so 'C' uses slot 0 + 2 from then on. A
  // letter connected to something else later keeps its first answer.
  std::optional<bool>& known = remoteDrives_[static_cast<std::size_t>(drive - 'A')];
  if (!known) {
    const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
    known = driveType_(root) == DRIVE_REMOTE;
  }
  return *known;
}

// Runs a call directly for a local file, and through calls_ for a remote one, where an Esc has its
// grace. After false the call may still be running, so the caller must not read the shared result
// and must return at once.
bool WindowsFileSystem::make(bool remote, const std::function<void()>& call) {
  if (!remote) {
    call();
    return true;
  }
  return calls_.make(call, Waits::Purpose::share);
}

// Null for a number that was never given out or has been closed.
const WindowsFileSystem::Open* WindowsFileSystem::openOf(FileHandle handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : &found->second;
}

// An unknown number becomes INVALID_HANDLE_VALUE, on which the Windows queries in sameFile and
// isOrdinaryFile fail, so both answer false.
HANDLE WindowsFileSystem::handleOf(FileHandle handle) const {
  const Open* open = openOf(handle);
  return open == nullptr ? INVALID_HANDLE_VALUE : open->handle;
}

// Takes over the handle, which close or the destructor gives back. Numbers count up and are not
// used again after a close, so an old number cannot reach a file opened later.
FileHandle WindowsFileSystem::adopt(HANDLE handle, bool remote) {
  const FileHandle number = nextHandle_++;
  handles_[number] = Open{handle, remote};
  return number;
}

FileFault WindowsFileSystem::lookUp(const std::string& path, EntryKind& kind) {
  struct Look {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD error = 0;
  };
  auto look = std::make_shared<Look>();
  const std::wstring name = wide(path);
  if (!make(remote(path), [look, name] {
        look->attributes = GetFileAttributesW(name.c_str());
        // Read inside the call, because the last error belongs to the thread that made it, which
        // may be the worker's.
        look->error = GetLastError();
      })) {
    kind = EntryKind::refused;
    return FileFault::stopped;
  }
  if (look->attributes == INVALID_FILE_ATTRIBUTES) {
    const FileFault fault = faultFromWindowsError(look->error);
    // Only a missing file or path counts as missing. Any other fault, such as a denied look-up, is
    // refused: something may be there.
    kind = fault == FileFault::noFile || fault == FileFault::noPath ? EntryKind::missing : EntryKind::refused;
    return fault;
  }
  kind = (look->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory : EntryKind::file;
  return FileFault::none;
}

FileFault WindowsFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::wstring pattern = wide(path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
  pattern += L'*';
  struct Listing {
    std::vector<std::string> names;
    FileFault fault = FileFault::none;
  };
  auto listing = std::make_shared<Listing>();
  if (!make(remote(path), [listing, pattern] {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
          const DWORD error = GetLastError();
          if (error == ERROR_FILE_NOT_FOUND) return;  // nothing in it
          const FileFault fault = faultFromWindowsError(error);
          // ERROR_FILE_NOT_FOUND has returned above, so noFile here comes from a name that cannot
          // exist. For a directory that is a missing path.
          listing->fault = fault == FileFault::noFile ? FileFault::noPath : fault;
          return;
        }
        do {
          const std::wstring_view name = found.cFileName;
          if (name == L"." || name == L"..") continue;
          // A name that code page 437 cannot write is listed by its short name.
          std::optional<std::string> bytes = cp437FromWide(name);
          if (!bytes && found.cAlternateFileName[0] != L'\0') bytes = cp437FromWide(found.cAlternateFileName);
          if (bytes) listing->names.push_back(std::move(*bytes));
        } while (FindNextFileW(search, &found));
        // Kept before FindClose, which may set an error of its own. ERROR_NO_MORE_FILES is the
        // normal end of the loop.
        const DWORD error = GetLastError();
        FindClose(search);
        if (error != ERROR_NO_MORE_FILES) {
          // A listing broken off midway is given up whole, so that no caller takes part of a
          // directory for all of it.
          listing->names.clear();
          listing->fault = faultFromWindowsError(error);
        }
      })) {
    return FileFault::stopped;
  }
  if (listing->fault != FileFault::none) return listing->fault;
  names = std::move(listing->names);
  // Windows promises no order for the entries; sorting by byte value gives the same order on each
  // file system.
  std::sort(names.begin(), names.end());
  return FileFault::none;
}

FileFault WindowsFileSystem::open(const std::string& path, Access access, FileHandle& handle) {
  // Stays -1 on each way out but success.
  handle = -1;
  DWORD desired = 0;
  switch (access) {
    case Access::readWrite: desired = GENERIC_READ | GENERIC_WRITE; break;
    case Access::writeOnly: desired = GENERIC_WRITE; break;
    case Access::readOnly: desired = GENERIC_READ; break;
  }
  const bool onShare = remote(path);
  auto opening = std::make_shared<Opening>();
  const std::wstring name = wide(path);
  if (!make(onShare, [opening, name, desired] { openFile(*opening, name, desired, OPEN_EXISTING); })) {
    return FileFault::stopped;
  }
  if (opening->fault != FileFault::none) return opening->fault;
  handle = adopt(opening->handle, onShare);
  return FileFault::none;
}

// Makes an empty file and closes it again. CREATE_NEW refuses a name that is already there, so an
// existing file is never touched.
FileFault WindowsFileSystem::create(const std::string& path) {
  auto opening = std::make_shared<Opening>();
  const std::wstring name = wide(path);
  if (!make(remote(path), [opening, name] {
        openFile(*opening, name, GENERIC_WRITE, CREATE_NEW);
        // A failed close counts as a failed create.
        if (opening->fault == FileFault::none && !CloseHandle(opening->handle)) {
          opening->fault = faultFromWindowsError(GetLastError());
        }
      })) {
    return FileFault::stopped;
  }
  return opening->fault;
}

// Opens an output for writing, which may be a file, a device or a pipe. With `create`, a new file
// is tried first and an existing one opened if the name is taken; the contents of an existing file
// are left as they are.
FileFault WindowsFileSystem::openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) {
  handle = -1;
  regular = false;
  const bool onShare = remote(path);
  auto opening = std::make_shared<Opening>();
  const std::wstring name = wide(path);
  if (!make(onShare, [opening, name, create] {
        if (create) {
          openFile(*opening, name, GENERIC_WRITE, CREATE_NEW);
          // Any refusal other than the name being taken is final, and its fault stands.
          if (opening->handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return;
        }
        if (opening->handle == INVALID_HANDLE_VALUE) openFile(*opening, name, GENERIC_WRITE, OPEN_EXISTING);
        // Asked within the same call, so a slow share cannot hold the caller here.
        if (opening->handle != INVALID_HANDLE_VALUE) opening->regular = GetFileType(opening->handle) == FILE_TYPE_DISK;
      })) {
    return FileFault::stopped;
  }
  if (opening->fault != FileFault::none) return opening->fault;
  regular = opening->regular;
  handle = adopt(opening->handle, onShare);
  return FileFault::none;
}

// Two handles are one file when volume serial number and both halves of the file index agree,
// whatever paths they were opened by. If either query fails the answer is false.
bool WindowsFileSystem::sameFile(FileHandle a, FileHandle b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  if (!GetFileInformationByHandle(handleOf(a), &first) || !GetFileInformationByHandle(handleOf(b), &second)) {
    return false;
  }
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

bool WindowsFileSystem::isOrdinaryFile(FileHandle handle) { return GetFileType(handleOf(handle)) == FILE_TYPE_DISK; }

FileFault WindowsFileSystem::size(FileHandle handle, std::uint64_t& bytes) {
  bytes = 0;
  const Open* open = openOf(handle);
  if (open == nullptr) return FileFault::other;
  struct Size {
    LARGE_INTEGER length{};
    FileFault fault = FileFault::none;
  };
  auto size = std::make_shared<Size>();
  const HANDLE file = open->handle;
  if (!make(open->remote, [size, file] {
        if (!GetFileSizeEx(file, &size->length)) size->fault = faultFromWindowsError(GetLastError());
      })) {
    return FileFault::stopped;
  }
  if (size->fault != FileFault::none) return size->fault;
  // The length is signed in Windows; the check keeps a negative one from turning into a huge
  // count.
  bytes = size->length.QuadPart > 0 ? static_cast<std::uint64_t>(size->length.QuadPart) : 0;
  return FileFault::none;
}

namespace {

// Reads up to `buffer.size()` bytes at `position`: fewer only at the end (a
// device gives what has come).
FileFault readFile(HANDLE file, std::uint64_t position, std::span<std::uint8_t> buffer, std::size_t& got) {
  got = 0;
  // Only a disk file has positions. A device or pipe is read without an OVERLAPPED, and `position`
  // has no effect on it.
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  while (got < buffer.size()) {
    const std::uint64_t at = position + got;
    // Windows file offsets are signed 64-bit numbers.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return FileFault::other;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    // ReadFile counts in a DWORD, so larger requests go in pieces of at most 1 GiB: 2.5 GiB takes
    // two full pieces and one of half a GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - got, 1u << 30));
    if (!ReadFile(file, buffer.data() + got, want, &n, disk ? &where : nullptr)) {
      const DWORD error = GetLastError();
      // The end of a file or a closed pipe is no fault; `got` tells how much came before it.
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return faultFromWindowsError(error);
    }
    if (n == 0) break;  // the end of the file
    got += n;
    // Another read on a device could block until more input comes, so one answer is enough.
    if (!disk) break;
  }
  return FileFault::none;
}

// Appends all of `bytes`; `written` tells how much was stored.
FileFault writeFile(HANDLE file, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr)) {
      // Bytes taken before the failure still count.
      written += n;
      return faultFromWindowsError(GetLastError());
    }
    // Without this the loop would never end.
    if (n == 0) return FileFault::full;  // took nothing and said nothing
    written += n;
  }
  return FileFault::none;
}

// The bytes and result of one remote read or write, owned by the call so that the caller's buffer
// may go away while the worker is still busy.
struct Transfer {
  std::vector<std::uint8_t> bytes;
  std::size_t done = 0;
  FileFault fault = FileFault::none;
};

}  // namespace

FileFault WindowsFileSystem::readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                                    std::size_t& got) {
  got = 0;
  const Open* open = openOf(handle);
  if (open == nullptr) return FileFault::other;
  const HANDLE file = open->handle;
  if (!open->remote) return readFile(file, position, buffer, got);
  // The call reads into bytes of its own.
  auto read = std::make_shared<Transfer>();
  read->bytes.resize(buffer.size());
  if (!make(true, [read, file, position] { read->fault = readFile(file, position, read->bytes, read->done); })) {
    return FileFault::stopped;
  }
  // Bytes read before a fault are handed over together with it.
  got = std::min(read->done, buffer.size());
  std::copy_n(read->bytes.begin(), got, buffer.begin());
  return read->fault;
}

FileFault WindowsFileSystem::write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  written = 0;
  const Open* open = openOf(handle);
  if (open == nullptr) return FileFault::other;
  const HANDLE file = open->handle;
  if (!open->remote) return writeFile(file, bytes, written);
  auto write = std::make_shared<Transfer>();
  // After a stop, `written` stays 0, however much the worker has stored or will still store from
  // this copy.
  write->bytes.assign(bytes.begin(), bytes.end());
  if (!make(true, [write, file] { write->fault = writeFile(file, write->bytes, write->done); })) {
    return FileFault::stopped;
  }
  written = write->done;
  return write->fault;
}

// A named pipe or a device takes its bytes as a file does: WriteFile returns
// once they are taken.
FileFault WindowsFileSystem::writeStream(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  return write(handle, bytes, written);
}

// Empties the file and leaves its pointer at the start, so the next write begins at byte 0.
// SetEndOfFile cuts at the pointer, which is why it has to be moved first.
FileFault WindowsFileSystem::truncate(FileHandle handle) {
  const Open* open = openOf(handle);
  if (open == nullptr) return FileFault::other;
  auto fault = std::make_shared<FileFault>(FileFault::none);
  const HANDLE file = open->handle;
  if (!make(open->remote, [fault, file] {
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
          *fault = faultFromWindowsError(GetLastError());
        }
      })) {
    return FileFault::stopped;
  }
  return *fault;
}

FileFault WindowsFileSystem::close(FileHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return FileFault::other;
  const Open open = found->second;
  // The number is gone before the handle is closed, so neither a failed nor a stopped close can be
  // tried again, and the destructor does not close the handle a second time.
  handles_.erase(found);
  auto fault = std::make_shared<FileFault>(FileFault::none);
  if (!make(open.remote, [fault, file = open.handle] {
        if (!CloseHandle(file)) *fault = faultFromWindowsError(GetLastError());
      })) {
    return FileFault::stopped;
  }
  return *fault;
}

}  // namespace kestrane::windows
