/*
 * Sends bytes to the output handle: directly, or for a pipe or character device in pieces of at
 * most 4096 bytes, each written on a worker. 10000 bytes go as 4096, 4096 and 1808. A piece that
 * fails or is given up on ends that send, and the rest is dropped.
 */
#include "windows/standard_output.h"

#include <algorithm>
#include <memory>
#include <string>

namespace kestrane::windows {

bool writeAllTo(HANDLE output, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // A write that takes nothing counts as failed, or the loop might never end.
    if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

StandardOutput::StandardOutput(HANDLE output, Waits& waits)
    : output_(output), watched_(false), writes_(waits, std::nullopt) {
  const DWORD type = GetFileType(output_);
  watched_ = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

void StandardOutput::send(std::string_view bytes) {
  if (!watched_) {
    writeAllTo(output_, bytes);
    return;
  }
  while (!bytes.empty() && !writes_.lost()) {
    const std::size_t size = std::min(bytes.size(), chunk);
    // The write owns its bytes: one given up on may end after this returns.
    auto failed = std::make_shared<bool>(false);
    auto piece = std::make_shared<std::string>(bytes.substr(0, size));
    const HANDLE output = output_;
    if (!writes_.make([output, piece, failed] { *failed = !writeAllTo(output, *piece); },
                      Waits::Purpose::destination) ||
        *failed) {
      return;
    }
    bytes.remove_prefix(size);
  }
}

}  // namespace kestrane::windows
