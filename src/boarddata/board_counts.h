#pragma once
// The counts of file areas and message conferences, from the sizes of
// FAREA.DAT and MCONF.DAT, and the record length of USERS.SUP that follows
// from them (steps 70 to 110).

#include <cstdint>
#include <string_view>

#include "base/failure.h"
#include "host/file_system.h"

namespace kestrane::boarddata {

struct BoardCounts {
  float fileAreaCount = 0;
  float conferenceCount = 0;
  float areaPartLength = 0;
  float conferencePartLength = 0;
  float supplementLength = 0;
};

// Opens DataDirectory + name as a BoardFile under `openStep`, takes its
// record count under `countStep`, closes it and returns the count.
std::int32_t countRecords(host::FileSystem& files, std::string_view dataDirectory, std::string_view name,
                          std::int32_t recordLength, base::StepLabel openStep, base::StepLabel countStep);

// Steps 70 to 110, each under its own step label.
BoardCounts countAreasAndConferences(host::FileSystem& files, std::string_view dataDirectory);

}  // namespace kestrane::boarddata
