#include "windows/windows_file_system.h"

#include <algorithm>
#include <limits>

#include "base/ascii.h"
#include "windows/wide_text.h"
#include "windows/windows_faults.h"

namespace kestrane::windows {

using namespace host;

namespace {

constexpr DWORD everySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool hasDrive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

std::wstring wide(const std::string& path) { return wideFromCp437(path); }

// The full path Windows makes of a path; empty when it cannot.
std::wstring fullPathOf(const std::wstring& path) {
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

}  // namespace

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

WindowsFileSystem::WindowsFileSystem(Waits& waits) : waits_(waits) {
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
  for (const auto& [handle, windowsHandle] : handles_) CloseHandle(windowsHandle);
}

std::optional<std::string> WindowsFileSystem::driveRoot(char drive) {
  drive = base::ascii::upper(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  const wchar_t root[] = {static_cast<wchar_t>(drive), L':', L'\\', L'\0'};
  if (drive != currentDrive_ && GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return std::string{drive, ':', '/'};
}

std::optional<std::vector<std::string>> WindowsFileSystem::driveDirectory(char drive) {
  drive = base::ascii::upper(drive);
  if (drive == currentDrive_) return workingDirectory_;
  // "D:" alone is the current directory of drive D:.
  return componentsBelowDrive(fullPathOf(std::wstring{static_cast<wchar_t>(drive), L':'}));
}

HANDLE WindowsFileSystem::handleOf(FileHandle handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? INVALID_HANDLE_VALUE : found->second;
}

FileHandle WindowsFileSystem::adopt(HANDLE handle) {
  const FileHandle number = nextHandle_++;
  handles_[number] = handle;
  return number;
}

FileFault WindowsFileSystem::openFault(const std::wstring& path) const {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return FileFault::isDirectory;
    }
  }
  return faultFromWindowsError(error);
}

FileFault WindowsFileSystem::lookUp(const std::string& path, EntryKind& kind) {
  beforeCall();
  const DWORD attributes = GetFileAttributesW(wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const FileFault fault = faultFromWindowsError(GetLastError());
    kind = fault == FileFault::noFile || fault == FileFault::noPath ? EntryKind::missing : EntryKind::refused;
    return fault;
  }
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::directory : EntryKind::file;
  return FileFault::none;
}

FileFault WindowsFileSystem::listDirectory(const std::string& path, std::vector<std::string>& names) {
  beforeCall();
  names.clear();
  std::wstring pattern = wide(path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return FileFault::none;  // nothing in it
    const FileFault fault = faultFromWindowsError(error);
    return fault == FileFault::noFile ? FileFault::noPath : fault;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A name that code page 437 cannot write is listed by its short name.
    std::optional<std::string> bytes = cp437FromWide(name);
    if (!bytes && found.cAlternateFileName[0] != L'\0') bytes = cp437FromWide(found.cAlternateFileName);
    if (bytes) names.push_back(std::move(*bytes));
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    names.clear();
    return faultFromWindowsError(error);
  }
  std::sort(names.begin(), names.end());
  return FileFault::none;
}

FileFault WindowsFileSystem::open(const std::string& path, Access access, FileHandle& handle) {
  beforeCall();
  handle = -1;
  DWORD desired = 0;
  switch (access) {
    case Access::readWrite: desired = GENERIC_READ | GENERIC_WRITE; break;
    case Access::writeOnly: desired = GENERIC_WRITE; break;
    case Access::readOnly: desired = GENERIC_READ; break;
  }
  const std::wstring name = wide(path);
  HANDLE opened =
      CreateFileW(name.c_str(), desired, everySharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return openFault(name);
  handle = adopt(opened);
  return FileFault::none;
}

FileFault WindowsFileSystem::create(const std::string& path) {
  beforeCall();
  const std::wstring name = wide(path);
  HANDLE created =
      CreateFileW(name.c_str(), GENERIC_WRITE, everySharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return openFault(name);
  CloseHandle(created);
  return FileFault::none;
}

FileFault WindowsFileSystem::openOutput(const std::string& path, bool create, FileHandle& handle, bool& regular) {
  beforeCall();
  handle = -1;
  regular = false;
  const std::wstring name = wide(path);
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (create) {
    opened =
        CreateFileW(name.c_str(), GENERIC_WRITE, everySharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return openFault(name);
  }
  if (opened == INVALID_HANDLE_VALUE) {
    opened =
        CreateFileW(name.c_str(), GENERIC_WRITE, everySharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return openFault(name);
  }
  regular = GetFileType(opened) == FILE_TYPE_DISK;
  handle = adopt(opened);
  return FileFault::none;
}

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
  beforeCall();
  bytes = 0;
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(handleOf(handle), &length)) return faultFromWindowsError(GetLastError());
  bytes = length.QuadPart > 0 ? static_cast<std::uint64_t>(length.QuadPart) : 0;
  return FileFault::none;
}

FileFault WindowsFileSystem::readAt(FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                                    std::size_t& got) {
  beforeCall();
  got = 0;
  const HANDLE file = handleOf(handle);
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  while (got < buffer.size()) {
    const std::uint64_t at = position + got;
    if (at > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return FileFault::other;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - got, 1u << 30));
    if (!ReadFile(file, buffer.data() + got, want, &n, disk ? &where : nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      return faultFromWindowsError(error);
    }
    if (n == 0) break;  // the end of the file
    got += n;
    if (!disk) break;  // a device gives what has come
  }
  return FileFault::none;
}

FileFault WindowsFileSystem::write(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  beforeCall();
  written = 0;
  const HANDLE file = handleOf(handle);
  while (written < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
    if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr)) {
      written += n;
      return faultFromWindowsError(GetLastError());
    }
    if (n == 0) return FileFault::full;  // took nothing and said nothing
    written += n;
  }
  return FileFault::none;
}

// A named pipe or a device takes its bytes as a file does: WriteFile returns
// once they are taken.
FileFault WindowsFileSystem::writeStream(FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) {
  return write(handle, bytes, written);
}

FileFault WindowsFileSystem::truncate(FileHandle handle) {
  beforeCall();
  const HANDLE file = handleOf(handle);
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return faultFromWindowsError(GetLastError());
  if (!SetEndOfFile(file)) return faultFromWindowsError(GetLastError());
  return FileFault::none;
}

FileFault WindowsFileSystem::close(FileHandle handle) {
  beforeCall();
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return FileFault::other;
  const HANDLE file = found->second;
  handles_.erase(found);
  if (!CloseHandle(file)) return faultFromWindowsError(GetLastError());
  return FileFault::none;
}

}  // namespace kestrane::windows
