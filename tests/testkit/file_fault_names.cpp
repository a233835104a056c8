/*
 * Turns the values of three enumerations into their own spelling for test traces. Each `nameOf` is
 * a switch over the known values, and each `PrintTo` streams what `nameOf` gives, so a gtest
 * message and a trace built by hand use the same words.
 */
#include "testkit/file_fault_names.h"

namespace kestrane::host {

std::string nameOf(FileFault fault) {
  switch (fault) {
    case FileFault::none: return "none";
    case FileFault::noPath: return "noPath";
    case FileFault::noFile: return "noFile";
    case FileFault::denied: return "denied";
    case FileFault::locked: return "locked";
    case FileFault::readOnly: return "readOnly";
    case FileFault::full: return "full";
    case FileFault::tooManyFiles: return "tooManyFiles";
    case FileFault::isDirectory: return "isDirectory";
    case FileFault::notReady: return "notReady";
    case FileFault::media: return "media";
    case FileFault::other: return "other";
    case FileFault::stopped: return "stopped";
  }
  // Reached only by a value without a case above, which then shows its number. As the switch has
  // no default, a compiler can warn when an enumerator is added without a name.
  return "FileFault(" + std::to_string(static_cast<int>(fault)) + ")";
}

std::string nameOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::lookUp: return "lookUp";
    case FileOperation::open: return "open";
    case FileOperation::create: return "create";
    case FileOperation::read: return "read";
    case FileOperation::write: return "write";
    case FileOperation::close: return "close";
  }
  return "FileOperation(" + std::to_string(static_cast<int>(operation)) + ")";
}

std::string nameOf(FileRole role) {
  switch (role) {
    case FileRole::configFile: return "configFile";
    case FileRole::boardFile: return "boardFile";
    case FileRole::outputFile: return "outputFile";
  }
  return "FileRole(" + std::to_string(static_cast<int>(role)) + ")";
}

// gtest finds these overloads by argument-dependent lookup, so they must stay in the namespace of
// the enumerations.
void PrintTo(FileFault fault, std::ostream* out) { *out << nameOf(fault); }
void PrintTo(FileOperation operation, std::ostream* out) { *out << nameOf(operation); }
void PrintTo(FileRole role, std::ostream* out) { *out << nameOf(role); }

}  // namespace kestrane::host
