#pragma once
// The names of the file system's answers and of what the program does with a
// file, for test traces: gtest prints a FileFault, FileOperation or FileRole
// by its name ("locked", "close") through PrintTo, and nameOf gives the name
// for a trace built by hand.

#include <ostream>
#include <string>

#include "host/file_fault_codes.h"
#include "host/file_system.h"

namespace kestrane::host {

std::string nameOf(FileFault fault);
std::string nameOf(FileOperation operation);
std::string nameOf(FileRole role);

void PrintTo(FileFault fault, std::ostream* out);
void PrintTo(FileOperation operation, std::ostream* out);
void PrintTo(FileRole role, std::ostream* out);

}  // namespace kestrane::host
