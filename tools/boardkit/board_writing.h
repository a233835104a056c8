#pragma once
// Writes a whole board for the board writer, the benchmark and the tests:
// KESTRANE.CFG naming the board's main directory, and in its MWORK folder
// FAREA.DAT and MCONF.DAT of the chosen sizes, USERS.DAT with the encoded
// users and USERS.SUP with one supplementary record per user. Throws
// std::runtime_error when a file cannot be written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "boardkit/record_encoder.h"

namespace kestrane::boardkit {

struct BoardLayout {
  // The first item of KESTRANE.CFG, a folder below the board's directory.
  std::string mainDirectory = "QUORVO";
  int fileAreas = 6;
  int conferences = 4;
  // USERS.SUP records written; -1 writes one per user.
  std::int64_t supplementRecords = -1;

  // 10 bytes per conference and 2 per file area.
  std::size_t supplementLength() const {
    return 10 * static_cast<std::size_t>(conferences) + 2 * static_cast<std::size_t>(fileAreas);
  }
};

// Yields user n, for n from 1 to the count.
using NextUser = std::function<UserFields(std::uint32_t)>;

void writeBoard(const std::filesystem::path& directory, const BoardLayout& layout, std::uint32_t userCount,
                const NextUser& nextUser);

}  // namespace kestrane::boardkit
