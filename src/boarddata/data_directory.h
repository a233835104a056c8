#pragma once
// KESTRANE.CFG, the data directory, and the counts of file areas and message
// conferences (steps 50 to 110).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/file_system.h"

namespace kestrane {

// The first item of a configuration file's bytes, by the two passes.
// Raises 62 when the data holds nothing but blanks before its end.
std::string configItem(std::span<const std::uint8_t> bytes);

// Step 50 and 60: reads KESTRANE.CFG in the current directory and returns the
// item followed by "\MWORK\". Raises 53, 62, 70 or 75.
std::string readDataDirectory(host::FileSystem& files);

// Opens DataDirectory + name as a BoardFile, takes its record count, closes it.
std::int32_t countRecords(host::FileSystem& files, std::string_view dataDirectory, std::string_view name,
                          std::int32_t recordLength);

struct BoardCounts {
  float fileAreaCount = 0;
  float conferenceCount = 0;
  float areaPartLength = 0;
  float conferencePartLength = 0;
  float supplementLength = 0;
};

// Steps 70 to 110, each under its own step label.
BoardCounts countAreasAndConferences(host::FileSystem& files, std::string_view dataDirectory);

}  // namespace kestrane
