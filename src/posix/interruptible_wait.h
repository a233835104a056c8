#pragma once
// Waits that a termination signal ends. Every place where the program could
// block for good (a pipe or spooler that does not read, a spooler that does
// not end, a FIFO that sends nothing) waits through these, so that SIGTERM,
// SIGHUP, SIGINT and SIGQUIT end the run there as its normal end does.
//
// `stop` may be null: the wait then ends only when the descriptor is ready.

#include <sys/types.h>

#include <string_view>

#include "posix/signal_events.h"

namespace kestrane::host {

enum class WaitResult { ready, stopped };

// Sleeps until `fd` is ready for `events` (POLLIN or POLLOUT; an error or a
// hang-up counts as ready, so the next call tells it) or a termination is
// requested. Once one is requested it only looks: `stopped` unless the
// descriptor is ready at once.
WaitResult waitReady(int fd, short events, const SignalEvents* stop);

// Writes all of `bytes`, waiting whenever the descriptor cannot take more.
// Returns 0, the errno that stopped it, or EINTR when a termination request
// ended the wait (what was not written is dropped). Never blocks on a pipe:
// it writes at most PIPE_BUF bytes at a time, each once the pipe has room.
int writeAllUnlessStopped(int fd, std::string_view bytes, const SignalEvents* stop);

// Reads what is there, up to `size` bytes, from a descriptor that cannot
// seek (a FIFO, a terminal), waiting for it first. Returns the count (0 at
// the end), or -1 with errno set (EINTR when a termination request ended the
// wait).
ssize_t readWhenReady(int fd, void* buffer, std::size_t size, const SignalEvents* stop);

enum class ChildEnd { ended, stopped, lost };

// Waits for a child process to end and takes its status. `stopped`: a
// termination request came first, and the child is left as it is; `lost`:
// there is no such child.
ChildEnd waitForChild(pid_t child, int& status, const SignalEvents* stop);

}  // namespace kestrane::host
