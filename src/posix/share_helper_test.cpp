/*
 * Runs open, write, pread and close through a ShareHelper on a temporary directory and checks the
 * answers against the local file system. The tests fill in a FileCall, pass it to make and read
 * its result, error or info afterwards. The result of an open is the descriptor for what follows:
 * later helper calls for a regular file, plain read and close for a FIFO.
 */
#include "posix/share_helper.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace kestrane::posix {

using namespace host;
namespace {

// The helper's calls, made on a local directory: what goes over and comes
// back through the shared memory, and the descriptor of a FIFO handed over.
class ShareHelperTest : public ::testing::Test {
 protected:
  // True from make does not mean that the open succeeded: a missing file passes here too, with
  // ENOENT in error, so the caller checks that itself.
  FileCall opened(const std::string& name, int flags) {
    FileCall call;
    call.op = FileCallOp::open;
    call.flags = flags;
    EXPECT_TRUE(helper.make(call, dir / name));
    return call;
  }

  // Declaration order matters: waits is built from events and preparation, helper from waits, and
  // they are destroyed in reverse.
  SignalEvents events;
  WaitPreparation preparation;
  Waits waits{events, preparation};
  ShareHelper helper{waits, AT_FDCWD};
  testkit::TempDir dir;
};

TEST_F(ShareHelperTest, BytesWrittenThroughTheHelperAreReadBackThroughIt) {
  const FileCall created = opened("FILE", O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC);
  ASSERT_EQ(created.error, 0);
  EXPECT_TRUE(S_ISREG(created.info.st_mode));
  const int fd = static_cast<int>(created.result);

  const std::string text(ShareHelper::dataRoom, 'k');  // the most one call takes
  FileCall write;
  write.op = FileCallOp::write;
  write.fd = fd;
  write.size = text.size();
  ASSERT_TRUE(helper.make(write, {}, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  EXPECT_EQ(write.result, static_cast<std::int64_t>(text.size()));

  std::vector<std::uint8_t> back(10);
  FileCall read;
  read.op = FileCallOp::pread;
  read.fd = fd;
  // Starts 4 bytes before the end and asks for 10, so 4 is the full answer.
  read.offset = text.size() - 4;
  read.size = back.size();
  ASSERT_TRUE(helper.make(read, {}, {}, back));
  EXPECT_EQ(read.result, 4) << "fewer only at the end of the file";
  EXPECT_EQ(std::string(back.begin(), back.begin() + 4), "kkkk");

  FileCall close;
  close.op = FileCallOp::close;
  close.fd = fd;
  ASSERT_TRUE(helper.make(close, {}));
  EXPECT_EQ(close.error, 0);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "FILE").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, static_cast<off_t>(text.size()));
}

TEST_F(ShareHelperTest, AFailedCallAnswersItsErrno) {
  const FileCall missing = opened("MISSING", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(ShareHelperTest, AFifoIsHandedOverToBeReadHere) {
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0600), 0);
  // On Linux, O_RDWR opens a FIFO without waiting for a reader.
  const int writer = ::open((dir / "FIFO").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const FileCall fifo = opened("FIFO", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_EQ(fifo.error, 0);
  const int fd = static_cast<int>(fifo.result);
  ASSERT_EQ(::write(writer, "ab", 2), 2);
  char got[2] = {};
  EXPECT_EQ(::read(fd, got, sizeof got), 2) << "the descriptor is this process's own";
  ::close(fd);
  ::close(writer);
}

}  // namespace
}  // namespace kestrane::posix
