// The in-memory file system that the board-data tests run on.
#include "testkit/fake_file_system.h"

#include <gtest/gtest.h>

namespace kestrane {
namespace {

using host::Access;
using host::EntryKind;
using host::FileFault;
using testkit::FakeFileSystem;
using Op = FakeFileSystem::Op;

// The span points into the caller's text and copies nothing, so the text must outlive the call it
// is passed to. A literal does, and so does a named string such as `rest` further down.
std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FakeFileSystem, AnswersLikeTheHost) {
  FakeFileSystem files;
  files.addFile("/a/b/file", "abc");
  files.setWorkingDirectory("/a");
  EXPECT_EQ(files.workingDirectory(), (std::vector<std::string>{"a"}));
  // The relative path counts from /a and the doubled slash is taken as one, so this looks up
  // /a/b/file. On the next line ".." undoes the b before it, which leaves /a/b.
  EXPECT_EQ(files.entryKind("b//file"), EntryKind::file);
  EXPECT_EQ(files.entryKind("/a/./b/../b"), EntryKind::directory);
  EXPECT_EQ(files.entryKind("/a/c"), EntryKind::missing);

  host::FileHandle h = -1;
  // The fault depends on which part of the path breaks. A missing /a/c, or a file standing where a
  // directory is needed, is noPath. When only the last name is absent, as with "other", the answer
  // is noFile.
  EXPECT_EQ(files.open("/a/c/file", Access::readOnly, h), FileFault::noPath);
  EXPECT_EQ(files.open("/a/b/file/x", Access::readOnly, h), FileFault::noPath);
  EXPECT_EQ(files.open("/a/b/other", Access::readOnly, h), FileFault::noFile);
  EXPECT_EQ(files.open("/a/b", Access::readOnly, h), FileFault::isDirectory);
  EXPECT_EQ(files.create("/a/b/file"), FileFault::other);
  EXPECT_EQ(files.create("/a/c/new"), FileFault::noPath);
  EXPECT_EQ(files.create("/a/b/new"), FileFault::none);
  EXPECT_EQ(files.contents("/a/b/new"), "");

  files.addDirectory("/a/b/B");
  files.addDirectory("/a/b/\xe9");
  std::vector<std::string> names;
  EXPECT_EQ(files.listDirectory("/a/b", names), FileFault::none);
  // Names come back in byte order, not in the order they were added: "B" (0x42) stands before
  // "file" (0x66), and 0xe9 comes last because it counts as an unsigned byte.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "file", "new", "\xe9"}));

  ASSERT_EQ(files.open("/a/b/file", Access::writeOnly, h), FileFault::none);
  std::uint8_t buffer[8];
  std::size_t got = 0;
  EXPECT_EQ(files.readAt(h, 0, buffer, got), FileFault::denied);
  files.close(h);
  ASSERT_EQ(files.open("/a/b/file", Access::readOnly, h), FileFault::none);
  std::size_t written = 0;
  EXPECT_EQ(files.write(h, asBytes("x"), written), FileFault::denied);
  // Reading from position 1 of "abc" leaves two bytes for a buffer of eight. A read cut short by
  // the end of the file is no fault; only `got` tells how much of the buffer is valid.
  EXPECT_EQ(files.readAt(h, 1, buffer, got), FileFault::none);
  EXPECT_EQ(std::string(buffer, buffer + got), "bc");
  files.close(h);
  EXPECT_EQ(files.openHandles(), 0);
}

TEST(FakeFileSystem, WritesTruncatesAndFillsUp) {
  FakeFileSystem files;
  files.addFile("/OUT.TXT", "old contents");
  files.setCapacity("/OUT.TXT", 10);
  host::FileHandle h = -1;
  ASSERT_EQ(files.open("/OUT.TXT", Access::readWrite, h), FileFault::none);
  EXPECT_EQ(files.truncate(h), FileFault::none);
  std::size_t written = 0;
  EXPECT_EQ(files.write(h, asBytes("123456"), written), FileFault::none);
  EXPECT_EQ(written, 6u);
  // Six of the ten bytes are taken, so four of these six fit. The write stores "789A", reports 4
  // and answers full; "BC" is dropped.
  EXPECT_EQ(files.write(h, asBytes("789ABC"), written), FileFault::full);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(files.contents("/OUT.TXT"), "123456789A");
  files.close(h);
  EXPECT_EQ(files.log, (std::vector<std::string>{"open readWrite /OUT.TXT", "truncate /OUT.TXT", "close /OUT.TXT"}));
}

TEST(FakeFileSystem, InjectedFaultsAfterSomeCalls) {
  FakeFileSystem files;
  files.addFile("/F", "data");
  // The first two writes pass and the third fails. The rule below has an empty path and so covers
  // every file, but only for read-only opens, which is why the write-only open still succeeds.
  files.failOn("/F", Op::write, FileFault::notReady, 2);
  files.failOn("", Op::openReadOnly, FileFault::locked);
  host::FileHandle h = -1;
  EXPECT_EQ(files.open("/F", Access::readOnly, h), FileFault::locked);
  ASSERT_EQ(files.open("/F", Access::writeOnly, h), FileFault::none);
  std::size_t written = 0;
  EXPECT_EQ(files.write(h, asBytes("a"), written), FileFault::none);
  EXPECT_EQ(files.write(h, asBytes("b"), written), FileFault::none);
  EXPECT_EQ(files.write(h, asBytes("c"), written), FileFault::notReady);
  EXPECT_EQ(written, 0u);
  // Opening for writing neither empties the file nor moves to its end. The writes start at byte 0,
  // so "a" and "b" replace the "da" of "data" and leave "ta" standing.
  EXPECT_EQ(files.contents("/F"), "abta");
  // Calls that met a fault are counted too: the refused third write here, and the locked open in
  // the count below.
  EXPECT_EQ(files.calls(Op::write, "/F"), 3);
  EXPECT_EQ(files.opens("/F"), 2);
  files.clearFaults();
  EXPECT_EQ(files.write(h, asBytes("c"), written), FileFault::none);
  files.close(h);
}

TEST(FakeFileSystem, WritesReachingABadSpot) {
  struct Case {
    const char* what;
    FileFault fault;
    bool storeBefore;
    // How many writes reaching the spot are affected. With 1 the next write goes through; with -1
    // the spot still holds at the third write.
    int times;
    FileFault second;        // the answer to the second write, "56789"
    std::size_t written[2];  // of each write
    const char* contents;
  };
  // The spot is at byte 6; the first write, "01234", ends before it, the
  // second would reach past it.
  const Case cases[] = {
      {"a short count, then at the spot nothing", FileFault::none, true, -1, FileFault::none, {5, 1}, "012345"},
      {"a full disk at the spot", FileFault::full, true, -1, FileFault::full, {5, 1}, "012345"},
      {"a refusal that stores nothing", FileFault::denied, false, -1, FileFault::denied, {5, 0}, "01234"},
      {"a short count once", FileFault::none, true, 1, FileFault::none, {5, 1}, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFileSystem files;
    files.addFile("/F");
    files.failWritesReaching("/F", 6, c.fault, c.storeBefore, c.times);
    host::FileHandle h = -1;
    ASSERT_EQ(files.open("/F", Access::writeOnly, h), FileFault::none);
    std::size_t written = 0;
    EXPECT_EQ(files.write(h, asBytes("01234"), written), FileFault::none);
    EXPECT_EQ(written, c.written[0]);
    // This write starts at byte 5, so one byte fits before the spot at 6. The rows that store what
    // comes before it report 1, and the row that refuses outright reports 0.
    EXPECT_EQ(files.write(h, asBytes("56789"), written), c.second);
    EXPECT_EQ(written, c.written[1]);
    // What is left of the second write, once more.
    const std::string rest = std::string("56789").substr(written);
    // The contents alone judge this write. In the first two rows "6789" starts right at the spot
    // and adds nothing, in the third "56789" is refused again, and in the last the spot is used
    // up, so all ten digits arrive.
    files.write(h, asBytes(rest), written);
    EXPECT_EQ(files.contents("/F"), c.contents);
    files.close(h);
  }
}

}  // namespace
}  // namespace kestrane
