/*
 * Checks the way from a Windows error to the program's error code in two steps:
 * faultFromWindowsError makes a FileFault, and errorCodeFor joins it with the file's role and the
 * operation.
 */
#include "windows/windows_faults.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "host/file_fault_codes.h"

namespace kestrane::windows {

using namespace host;
namespace {

// Windows' answers, through the one table, give the program's error codes
// for the files they meet.
TEST(WindowsFaults, WindowsErrorsGiveTheProgramsCodes) {
  struct Case {
    DWORD error;
    FileRole role;
    FileOperation operation;
    base::ErrorCode expected;
  };
  using enum FileRole;
  using enum FileOperation;
  // ERROR_HANDLE_DISK_FULL, for instance, becomes FileFault::full, and on closing the output file
  // that is 61. ERROR_SHARING_VIOLATION and ERROR_WRITE_PROTECT are different faults that both end
  // as 70.
  const Case cases[] = {
      {ERROR_SHARING_VIOLATION, boardFile, open, 70},
      {ERROR_LOCK_VIOLATION, outputFile, write, 70},
      {ERROR_ACCESS_DENIED, boardFile, open, 75},
      {ERROR_ACCESS_DENIED, configFile, open, 75},
      {ERROR_SHARING_VIOLATION, configFile, open, 70},
      {ERROR_WRITE_PROTECT, outputFile, open, 70},
      {ERROR_NOT_READY, outputFile, open, 71},
      {ERROR_CRC, outputFile, write, 72},
      {ERROR_DISK_FULL, outputFile, write, 61},
      {ERROR_HANDLE_DISK_FULL, outputFile, close, 61},
      {1295, outputFile, write, 61},
      {ERROR_TOO_MANY_OPEN_FILES, outputFile, open, 67},
      {ERROR_CANNOT_MAKE, boardFile, create, 67},
      {ERROR_PATH_NOT_FOUND, boardFile, open, 76},
      {ERROR_FILE_NOT_FOUND, configFile, open, 53},
      {ERROR_NETNAME_DELETED, outputFile, write, 57},
  };
  for (const Case& c : cases) {
    // The Windows error is printed on a mismatch, since the loop does not otherwise tell which row
    // failed.
    EXPECT_EQ(errorCodeFor(c.role, c.operation, faultFromWindowsError(c.error)), c.expected) << c.error;
  }
}

}  // namespace
}  // namespace kestrane::windows
