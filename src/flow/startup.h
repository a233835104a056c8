#pragma once
// Start-up and the choice of destination (steps 30 to 180), and the banner
// (steps 3000 to 3200).

#include <string>

#include "boarddata/data_directory.h"
#include "console/console.h"
#include "host/file_system.h"

namespace kestrane {

inline constexpr std::string_view screenDestination = "SCRN:";
inline constexpr std::string_view printerDestination = "PRN:";
inline constexpr std::string_view fileDestination = "KESTRANE.TXT";

struct StartUpResult {
  std::string dataDirectory;
  BoardCounts counts;
};

void showBanner(Console& console, std::string_view title);

// Steps 50 to 110: the configuration and the board's counts.
StartUpResult readConfiguration(host::FileSystem& files);

// Steps 120 to 180: the prompt and the operator's choice. Sets
// destinationName to "SCRN:", "PRN:" or "KESTRANE.TXT"; leaves it empty when
// the operator pressed Esc.
void chooseDestination(Console& console, std::string& destinationName);

}  // namespace kestrane
