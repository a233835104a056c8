// KESTRANE.TXT looked up at step 1050 and opened where it was found.

#include "flow/channel_target.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "testkit/channel_fixture.h"
#include "testkit/failure_capture.h"
#include "testkit/fake_file_system.h"
#include "testkit/fakes.h"

namespace kestrane::flow {

using namespace console;
namespace {

using host::FileFault;
using testkit::FakeFileSystem;

const std::string& filePath = testkit::textFilePath;

class ChannelTargetTest : public testkit::ChannelFixture {};

TEST_F(ChannelTargetTest, OpenFindsTheDirectoryAndTheFileAsTheyAre) {
  // A directory by that name.
  files.addDirectory(filePath);
  base::enterStep(1050);
  EXPECT_EQ(testkit::requireFailure([&] {
              channel.openChannel(findChannelTarget(files, Destination::textFile));
            }).code,
            75);

  // The working directory is gone.
  FakeFileSystem gone;
  gone.setWorkingDirectory("/home/sysop");
  gone.remove("/home");
  OutputChannel lost(console, gone, printer);
  EXPECT_EQ(testkit::requireFailure([&] {
              lost.openChannel(findChannelTarget(gone, Destination::textFile));
            }).code,
            76);

  // A file in lower case is the same file.
  FakeFileSystem lower;
  lower.setWorkingDirectory("/home/sysop");
  lower.addFile("/home/sysop/kestrane.txt", "old");
  OutputChannel found(console, lower, printer);
  found.openChannel(findChannelTarget(lower, Destination::textFile));
  found.writeText("new");
  found.closeChannel();
  EXPECT_EQ(lower.contents("/home/sysop/kestrane.txt"), "new");
  EXPECT_FALSE(lower.hasFile(filePath));
}

TEST_F(ChannelTargetTest, AMissingFileIsToBeCreatedUnderTheUpperCaseName) {
  const ChannelTarget target = findChannelTarget(files, Destination::textFile);
  EXPECT_EQ(target.destination, Destination::textFile);
  EXPECT_EQ(target.hostPath, filePath);
  EXPECT_TRUE(target.create);
  // The same look-up now finds the file, and create turns from true to false.
  files.addFile(filePath, "old");
  EXPECT_FALSE(findChannelTarget(files, Destination::textFile).create);
  EXPECT_EQ(findChannelTarget(files, Destination::printer).destination, Destination::printer);
  // The screen returns before the look-up, so its path stays empty.
  EXPECT_TRUE(findChannelTarget(files, Destination::screen).hostPath.empty());
}

// A look-up that fails for another reason than a missing name goes through
// the fault table for KESTRANE.TXT: only a missing directory is 76.
TEST_F(ChannelTargetTest, ALookUpThatFailsRaisesTheCodeOfItsFault) {
  const std::pair<FileFault, base::ErrorCode> cases[] = {
      {FileFault::other, 75},  {FileFault::notReady, 71}, {FileFault::media, 75},
      {FileFault::denied, 75}, {FileFault::locked, 70},
  };
  for (const auto& [fault, code] : cases) {
    SCOPED_TRACE(host::nameOf(fault));
    files.clearFaults();
    files.failOn(filePath, FakeFileSystem::Op::lookUp, fault);
    base::enterStep(1050);
    const base::Failure failure = testkit::requireFailure([&] { findChannelTarget(files, Destination::textFile); });
    EXPECT_EQ(failure.code, code);
    EXPECT_EQ(failure.label, 1050);
  }
  EXPECT_EQ(files.openHandles(), 0);
}

}  // namespace
}  // namespace kestrane::flow
