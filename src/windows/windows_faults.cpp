#include "windows/windows_faults.h"

#include <windows.h>

namespace kestrane::windows {

using namespace host;

namespace {
// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers lack.
constexpr DWORD diskQuotaExceeded = 1295;
}  // namespace

// GetLastError() -> FileFault, for every file operation:
//
//   ERROR_FILE_NOT_FOUND, ERROR_INVALID_NAME    noFile (a name that cannot
//                                               exist is not there either)
//   ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY,
//   ERROR_BAD_PATHNAME, ERROR_INVALID_DRIVE     noPath
//   ERROR_ACCESS_DENIED                         denied (a directory in the
//                                               file's place: isDirectory,
//                                               told apart by the caller)
//   ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
//   ERROR_DRIVE_LOCKED, ERROR_USER_MAPPED_FILE  locked
//   ERROR_WRITE_PROTECT                         readOnly
//   ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL,
//   ERROR_DISK_QUOTA_EXCEEDED, ERROR_FILE_TOO_LARGE  full
//   ERROR_TOO_MANY_OPEN_FILES, ERROR_CANNOT_MAKE     tooManyFiles (the second:
//                                               the directory takes no entry)
//   ERROR_NOT_READY, ERROR_NO_MEDIA_IN_DRIVE,
//   ERROR_BAD_UNIT, ERROR_DEV_NOT_EXIST         notReady
//   ERROR_CRC, ERROR_SEEK, ERROR_SECTOR_NOT_FOUND, ERROR_READ_FAULT,
//   ERROR_WRITE_FAULT, ERROR_GEN_FAILURE, ERROR_IO_DEVICE  media
//   anything else                               other (ERROR_NETNAME_DELETED:
//                                               a share gone away)
FileFault faultFromWindowsError(std::uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS: return FileFault::none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME: return FileFault::noFile;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return FileFault::noPath;
    case ERROR_ACCESS_DENIED: return FileFault::denied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_USER_MAPPED_FILE: return FileFault::locked;
    case ERROR_WRITE_PROTECT: return FileFault::readOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case diskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE: return FileFault::full;
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_CANNOT_MAKE: return FileFault::tooManyFiles;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST: return FileFault::notReady;
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return FileFault::media;
    default: return FileFault::other;
  }
}

}  // namespace kestrane::windows
