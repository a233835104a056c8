/*
 * Derives one record length from the sizes of two data files: each is opened, counted and closed
 * in turn, and the counts, weighted 2 and 10, are added up.
 */
#include "boarddata/board_counts.h"

#include <string>

#include "base/single_precision.h"
#include "boarddata/board_file.h"

namespace kestrane::boarddata {

std::int32_t countRecords(host::FileSystem& files, std::string_view dataDirectory, std::string_view name,
                          std::int32_t recordLength, base::StepLabel openStep, base::StepLabel countStep) {
  base::enterStep(openStep);
  // Joined as they are, so `dataDirectory` has to end in its own separator.
  std::string path(dataDirectory);
  path += name;
  BoardFile file(files, path, recordLength);
  base::enterStep(countStep);
  std::int32_t count = file.recordCount();
  file.close();
  return count;
}

BoardCounts countAreasAndConferences(host::FileSystem& files, std::string_view dataDirectory) {
  BoardCounts counts;
  counts.fileAreaCount = base::toSingle(countRecords(files, dataDirectory, "FAREA.DAT", 1280, 70, 80));
  counts.areaPartLength = counts.fileAreaCount * 2.0f;
  counts.conferenceCount = base::toSingle(countRecords(files, dataDirectory, "MCONF.DAT", 256, 90, 100));
  counts.conferencePartLength = counts.conferenceCount * 10.0f;
  base::enterStep(110);
  // Files of 12800 and 1000 bytes give 10 areas and 3 conferences, hence 30 + 20 = 50.
  counts.supplementLength = counts.conferencePartLength + counts.areaPartLength;
  return counts;
}

}  // namespace kestrane::boarddata
