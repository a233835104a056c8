#pragma once
// Running the Windows program and its helper under Wine for the end-to-end
// tests. The harness runs kestrane.exe as its program (KESTRANE_BINARY is a
// wrapper that starts it under wine64); these run the Linux program and the
// Windows helpers beside it.

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace kestrane::e2e {

// The Linux program, for the same board.
inline RunOptions linuxProgram(const std::string& workingDirectory, const std::string& input) {
  RunOptions options;
  options.program = KESTRANE_LINUX_BINARY;
  options.workingDirectory = workingDirectory;
  options.input = input;
  return options;
}

// A Windows program of the tests under Wine, in the same prefix (and so
// the same Wine server) as kestrane.exe.
inline RunOptions windowsHelper(const std::string& program, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.program = "/bin/sh";
  options.workingDirectory = "/";
  options.arguments = {KESTRANE_WINE_RUN, KESTRANE_WINE_PREFIX, program};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  return options;
}

// The Windows form of a Linux path: drive Z: is "/".
inline std::string windowsPath(const std::string& linuxPath) {
  std::string path = "Z:";
  for (char c : linuxPath) path.push_back(c == '/' ? '\\' : c);
  return path;
}

}  // namespace kestrane::e2e
