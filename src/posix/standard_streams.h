#pragma once
// Standard input, output and error as the program expects to find them.

namespace kestrane::posix {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (input
// for reading, output and errors for writing), so that no file the program
// opens later takes its place: a closed standard input is then an input that
// has ended, a closed standard output a screen nobody sees. Called first of
// all, before anything opens a descriptor.
void openClosedStandardStreams() noexcept;

}  // namespace kestrane::posix
