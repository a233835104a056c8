/*
 * Writes display bytes to a descriptor through the shared waiting loop.
 */
#include "posix/output_port.h"

#include "posix/interruptible_wait.h"

namespace kestrane::posix {

using namespace host;

// The loop's result is dropped, so callers see no error.
void FdOutputPort::send(std::string_view bytes) { writeWhenReady(fd_, bytes, waits_, Waits::Purpose::presenting); }

}  // namespace kestrane::posix
