#pragma once
// The one table from a FileFault to the program's error code, by the file
// and by what the program was doing with it.
//
// A new FileFault is added to file_system.h and given its row in
// file_fault_codes.cpp (the compiler insists on the row); every board file,
// KESTRANE.CFG, KESTRANE.TXT and the path look-up take their codes from here.

#include "base/failure.h"
#include "host/file_system.h"

namespace kestrane::host {

// Which file: the rules differ (a KESTRANE.CFG that cannot be opened is
// "not found", a board file is created when missing, KESTRANE.TXT is written).
enum class FileRole {
  configFile,  // KESTRANE.CFG
  boardFile,   // FAREA.DAT, MCONF.DAT, USERS.DAT, USERS.SUP
  outputFile,  // KESTRANE.TXT
};

// What the program was doing. The look-up finds the host path of a DOS
// path, component by component; `write` is also the cut of KESTRANE.TXT's
// old contents; `read` is also the size of a board file.
enum class FileOperation { lookUp, open, create, read, write, close };

// The error code for a fault; 0 for FileFault::none. FileFault::stopped is
// no failure (the run ends as at its normal end): callers end the run before
// they ask.
base::ErrorCode errorCodeFor(FileRole role, FileOperation operation, FileFault fault) noexcept;

// Raises the code of the fault with the current step's label; a call that
// a termination request (or Esc) left behind ends the run instead, as its
// normal end does.
[[noreturn]] inline void raiseFileError(FileRole role, FileOperation operation, FileFault fault) {
  if (fault == FileFault::stopped) base::endProgram();
  base::raiseError(errorCodeFor(role, operation, fault));
}

}  // namespace kestrane::host
