#pragma once
// Where the output channel goes (step 1050): for the text file, KESTRANE.TXT
// brought into its full form in the current directory and looked up there,
// as every file the program opens is.

#include "console/destination.h"
#include "console/output_channel.h"
#include "host/file_system.h"

namespace kestrane::flow {

// The screen and the printer as they are; the text file at the host path
// found for it, to be created when nothing stands there. A look-up that
// fails raises its code (76 for a working directory that is gone).
console::ChannelTarget findChannelTarget(host::FileSystem& files, console::Destination destination);

}  // namespace kestrane::flow
