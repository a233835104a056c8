#pragma once
// Windows' error codes as FileFaults: the one table, for every file operation.

#include <cstdint>

#include "host/file_system.h"

namespace kestrane::windows {

// `error` is a GetLastError() code.
host::FileFault faultFromWindowsError(std::uint32_t error);

}  // namespace kestrane::windows
