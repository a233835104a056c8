#include "host/file_fault_codes.h"

namespace kestrane::host {

namespace {

// One fault's codes, a column for each way the program meets it.
struct FaultCodes {
  base::ErrorCode configOpen;   // KESTRANE.CFG looked up and opened: anything but a refusal is "not found"
  base::ErrorCode read;         // KESTRANE.CFG or a board file read, a board file's size taken
  base::ErrorCode boardOpen;    // a board file looked up and opened (after the fallbacks of the open rule)
  base::ErrorCode boardCreate;  // a missing board file created
  base::ErrorCode outputOpen;   // KESTRANE.TXT looked up, opened or created
  base::ErrorCode outputWrite;  // KESTRANE.TXT cut, written out or closed
};

// No default: a new fault does not compile until it has its row.
constexpr FaultCodes codesOf(FileFault fault) {
  using namespace base::error;
  // clang-format off
  switch (fault) {
    //                                  configOpen           read                 boardOpen            boardCreate          outputOpen           outputWrite
    case FileFault::none:         return {0,                   0,                   0,                   0,                   0,                   0};
    case FileFault::noPath:       return {fileNotFound,        pathFileAccessError, pathNotFound,        pathFileAccessError, pathNotFound,        deviceIoError};
    case FileFault::noFile:       return {fileNotFound,        pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, deviceIoError};
    case FileFault::denied:       return {pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError};
    case FileFault::locked:       return {permissionDenied,    permissionDenied,    permissionDenied,    pathFileAccessError, permissionDenied,    permissionDenied};
    case FileFault::readOnly:     return {pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, permissionDenied,    permissionDenied};
    case FileFault::full:         return {fileNotFound,        pathFileAccessError, pathFileAccessError, tooManyFiles,        tooManyFiles,        diskFull};
    case FileFault::tooManyFiles: return {fileNotFound,        pathFileAccessError, pathFileAccessError, tooManyFiles,        tooManyFiles,        deviceIoError};
    case FileFault::isDirectory:  return {fileNotFound,        pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, deviceIoError};
    case FileFault::notReady:     return {fileNotFound,        pathFileAccessError, pathFileAccessError, pathFileAccessError, diskNotReady,        diskNotReady};
    case FileFault::media:        return {fileNotFound,        pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, diskMediaError};
    case FileFault::stopped:  // no failure (the run ends); read as `other` if asked
    case FileFault::other:        return {fileNotFound,        pathFileAccessError, pathFileAccessError, pathFileAccessError, pathFileAccessError, deviceIoError};
  }
  // clang-format on
  return codesOf(FileFault::other);  // a value outside the enumeration
}

}  // namespace

base::ErrorCode errorCodeFor(FileRole role, FileOperation operation, FileFault fault) noexcept {
  const FaultCodes codes = codesOf(fault);
  switch (operation) {
    case FileOperation::lookUp:
    case FileOperation::open:
    case FileOperation::create:
      switch (role) {
        case FileRole::configFile: return codes.configOpen;
        case FileRole::boardFile: return operation == FileOperation::create ? codes.boardCreate : codes.boardOpen;
        case FileRole::outputFile: return codes.outputOpen;
      }
      break;
    case FileOperation::read:
      return codes.read;
    case FileOperation::write:
    case FileOperation::close:
      // Closing KESTRANE.TXT reports what the file system could not store,
      // as a write-out does; KESTRANE.CFG and the board files are never
      // written, so their close has nothing to lose and is read's kin.
      return role == FileRole::outputFile ? codes.outputWrite : codes.read;
  }
  return codes.read;
}

}  // namespace kestrane::host
