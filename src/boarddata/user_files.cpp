#include "boarddata/user_files.h"

#include <string>

#include "base/single_precision.h"
#include "boarddata/user_record.h"

namespace kestrane::boarddata {

namespace {

// Adds no separator, so dataDirectory must already end with one.
std::string boardPath(std::string_view dataDirectory, std::string_view name) {
  std::string path(dataDirectory);
  path += name;
  return path;
}

}  // namespace

std::unique_ptr<BoardFile> openUsersFile(host::FileSystem& files, std::string_view dataDirectory) {
  return std::make_unique<BoardFile>(files, boardPath(dataDirectory, "USERS.DAT"),
                                     static_cast<std::int32_t>(userRecordLength));
}

std::unique_ptr<BoardFile> openSupplementFile(host::FileSystem& files, std::string_view dataDirectory,
                                              float supplementLength) {
  std::int16_t recordLength = base::toInt16(supplementLength);
  return std::make_unique<BoardFile>(files, boardPath(dataDirectory, "USERS.SUP"), recordLength);
}

void checkSupplementLayout(const BoardCounts& counts) {
  base::toInt16(counts.conferencePartLength);
  base::toInt16(counts.areaPartLength);
}

}  // namespace kestrane::boarddata
