#pragma once
// KESTRANE.CFG, the configuration file in the current directory, and the data
// directory its first item names (steps 50 and 60).

#include <cstdint>
#include <span>
#include <string>

#include "host/file_system.h"

namespace kestrane::boarddata {

// The first item of a configuration file's bytes, by the two passes.
// Raises 62 when the data holds nothing but blanks before its end.
std::string configItem(std::span<const std::uint8_t> bytes);

// Steps 50 and 60: reads KESTRANE.CFG in the current directory and returns the
// item followed by "\MWORK\". Raises 53 (not found, or not to be opened), 62
// (no item), 64 (no item within the first 64 KiB), 70 or 75 (refused).
std::string readDataDirectory(host::FileSystem& files);

}  // namespace kestrane::boarddata
