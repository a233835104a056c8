/*
 * Turns a destination into the target to open; only the text file needs a look-up on the host.
 */
#include "flow/channel_target.h"

#include <utility>

#include "boarddata/full_form.h"
#include "boarddata/host_path.h"
#include "host/file_fault_codes.h"

namespace kestrane::flow {

using namespace console;

ChannelTarget findChannelTarget(host::FileSystem& files, Destination destination) {
  if (destination != Destination::textFile) return destination;
  const boarddata::FullForm form = boarddata::fullForm(destinationName(destination), files);
  boarddata::HostPath where = boarddata::findHostPath(files, form);
  // A missing file is no error here: it becomes the create flag below, while any other fault is
  // raised as a look-up failure.
  if (where.fault != host::FileFault::none && where.fault != host::FileFault::noFile) {
    host::raiseFileError(host::FileRole::outputFile, host::FileOperation::lookUp, where.fault);
  }
  return ChannelTarget(std::move(where.path), where.fault == host::FileFault::noFile);
}

}  // namespace kestrane::flow
