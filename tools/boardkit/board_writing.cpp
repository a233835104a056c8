/*
 * Builds a board in one pass: the folder tree first, then the configuration file, two zero-filled
 * area files, and last the two user files. USERS.DAT and USERS.SUP grow side by side from a single
 * loop over record numbers, so the callback is asked for users 1, 2, 3 and so on, once each. Every
 * file is truncated on opening and checked once after its last write, so an exception can leave
 * earlier files on disk.
 */
#include "boardkit/board_writing.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace kestrane::boardkit {
namespace {

namespace fs = std::filesystem;

std::ofstream openOut(const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return out;
}

void writeBytes(std::ofstream& out, const void* data, std::size_t size) {
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Stream errors stick, so this one check covers every writeBytes before it. The flush comes first
// because a failure while the destructor empties the buffer would go unnoticed.
void finish(std::ofstream& out, const fs::path& path) {
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeZeros(const fs::path& path, std::size_t size) {
  std::ofstream out = openOut(path);
  std::vector<char> zeros(size, 0);
  writeBytes(out, zeros.data(), zeros.size());
  finish(out, path);
}

}  // namespace

void writeBoard(const fs::path& directory, const BoardLayout& layout, std::uint32_t userCount,
                const NextUser& nextUser) {
  const fs::path work = directory / layout.mainDirectory / "MWORK";
  fs::create_directories(work);
  {
    const fs::path cfg = directory / "KESTRANE.CFG";
    std::ofstream out = openOut(cfg);
    out << layout.mainDirectory << "\r\n";
    finish(out, cfg);
  }
  writeZeros(work / "FAREA.DAT", 1280 * static_cast<std::size_t>(layout.fileAreas));
  writeZeros(work / "MCONF.DAT", 256 * static_cast<std::size_t>(layout.conferences));

  const fs::path usersPath = work / "USERS.DAT";
  const fs::path supplementPath = work / "USERS.SUP";
  std::ofstream users = openOut(usersPath);
  std::ofstream supplement = openOut(supplementPath);
  const std::uint64_t supplementRecords =
      layout.supplementRecords < 0 ? userCount : static_cast<std::uint64_t>(layout.supplementRecords);
  // The loop runs to the longer file. With 3 users and 5 supplementary records, rounds 4 and 5 add
  // to USERS.SUP only.
  const std::uint64_t records = std::max<std::uint64_t>(userCount, supplementRecords);

  // Written in blocks of records, so that a large board takes little memory.
  constexpr std::uint64_t block = 4096;
  const std::size_t supplementLength = layout.supplementLength();
  std::vector<std::uint8_t> userBytes;
  std::vector<std::uint8_t> supplementBytes;
  for (std::uint64_t n = 1; n <= records; ++n) {
    if (n <= userCount) {
      auto record = encodeUserRecord(nextUser(static_cast<std::uint32_t>(n)));
      userBytes.insert(userBytes.end(), record.begin(), record.end());
    }
    if (n <= supplementRecords) {
      // Per conference the last message read, per file area a small counter.
      for (std::size_t i = 0; i < supplementLength; ++i) {
        supplementBytes.push_back(static_cast<std::uint8_t>((n + i) & 0x0F));
      }
    }
    // The second condition writes the last, partial block: 5000 records go out as 4096 and then
    // 904. With no records the loop never runs and both files stay empty.
    if (n % block == 0 || n == records) {
      writeBytes(users, userBytes.data(), userBytes.size());
      writeBytes(supplement, supplementBytes.data(), supplementBytes.size());
      userBytes.clear();
      supplementBytes.clear();
    }
  }
  finish(users, usersPath);
  finish(supplement, supplementPath);
}

}  // namespace kestrane::boardkit
