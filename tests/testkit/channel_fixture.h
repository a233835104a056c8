#pragma once
// The output channel over fakes: the console on a fake display and keyboard,
// a fake file system working in /home/sysop and a fake printer. For the
// tests of the channel and of what opens it.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/output_channel.h"
#include "testkit/fake_file_system.h"
#include "testkit/fakes.h"

namespace kestrane::testkit {

// KESTRANE.TXT in the working directory.
inline const std::string textFilePath = "/home/sysop/KESTRANE.TXT";

class ChannelFixture : public ::testing::Test {
 protected:
  ChannelFixture() { files.setWorkingDirectory("/home/sysop"); }

  FakeDisplay display;
  FakeKeyboard keyboard;
  console::Console console{display, keyboard};
  FakeFileSystem files;
  FakePrinter printer;
  console::OutputChannel channel{console, files, printer};
};

}  // namespace kestrane::testkit
