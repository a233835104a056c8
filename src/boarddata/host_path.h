#pragma once
// Finds the host path of a full form, component by component from its drive's root: each
// component is looked up in its host directory by the name as written, then
// by that name ignoring letter case, then (directories only, never the file
// itself) by an entry whose own short form equals the full form's component.

#include <string>

#include "boarddata/full_form.h"
#include "host/file_system.h"

namespace kestrane::boarddata {

struct HostPath {
  // The host path of the file: the existing entry, or where a missing file is
  // to be created (its last component in upper case, as the full form has it).
  std::string path;
  // none: the entry exists; noFile: the directory exists and the file does
  // not; noPath: a directory of the path is missing or is not a directory;
  // any other fault: a look-up failed for another reason (denied: a
  // directory of the path may not be searched or listed; `other`, notReady,
  // media: a file share that went away or failed).
  host::FileFault fault = host::FileFault::none;
};

HostPath findHostPath(host::FileSystem& files, const FullForm& form);

}  // namespace kestrane::boarddata
