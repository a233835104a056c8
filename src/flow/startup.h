#pragma once
// Start-up and the choice of destination (steps 30 to 180), and the banner
// (steps 3000 to 3200).

#include <optional>
#include <string>

#include "boarddata/board_counts.h"
#include "console/console.h"
#include "console/destination.h"
#include "host/file_system.h"

namespace kestrane::flow {

struct StartUpResult {
  std::string dataDirectory;
  boarddata::BoardCounts counts;
};

void showBanner(console::Console& console, std::string_view title);

// Steps 50 to 110: the configuration and the board's counts.
StartUpResult readConfiguration(host::FileSystem& files);

// Steps 120 to 180: the prompt and the operator's choice; nothing when the
// operator pressed Esc.
std::optional<console::Destination> chooseDestination(console::Console& console);

}  // namespace kestrane::flow
