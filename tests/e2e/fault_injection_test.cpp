// A full disk (a file-size limit) at every 512-byte boundary of a three-sheet
// listing to KESTRANE.TXT, and at places between.

#include <gtest/gtest.h>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

constexpr std::size_t recordBytes = recordBytesInFile;

class FullDiskTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FullDiskTest, ReportsTheStepWhoseByteMetTheFullBlockAndKeepsWhatFitted) {
  const std::size_t limit = GetParam();
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  const std::string expected = aliceListingInFile(3);
  ASSERT_EQ(expected.size(), 3 * recordBytes);
  auto before = snapshot(dir / "BOARD");

  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "f" + std::string(6, 'x');
  options.fileSizeLimit = limit;
  RunResult result = runRedirected(options);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(snapshot(dir / "BOARD"), before);
  // The write-out that fails is the first whose block reaches past the limit.
  // It is made when the byte after that block arrives, or at the close.
  const std::size_t block = limit / 512;
  const std::size_t nextByte = (block + 1) * 512;
  const int label = nextByte < expected.size() ? stepWritingByte(nextByte) : 1510;
  EXPECT_TRUE(result.output.ends_with("\nError 61 in line " + std::to_string(label) + " .\n")) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), expected.substr(0, limit));
}

// "limit1536": the file-size limit in bytes.
std::string limitName(const ::testing::TestParamInfo<std::size_t>& info) {
  return "limit" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryBlockBoundary, FullDiskTest,
                         ::testing::Values(512, 1024, 1536, 2048, 2560, 3072, 3584, 4096, 4608, 5120), limitName);
INSTANTIATE_TEST_SUITE_P(BetweenBoundaries, FullDiskTest, ::testing::Values(0, 1, 300, 1731, 3465, 5195), limitName);

TEST(FullDisk, ALimitAboveTheListingIsNoFailure) {
  TempDir dir;
  writeBoard(dir.path(), Board{{alice(), alice(), alice()}});
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "f" + std::string(6, 'x');
  options.fileSizeLimit = 3 * recordBytes;
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;
  EXPECT_EQ(readFile(dir / "KESTRANE.TXT"), aliceListingInFile(3));
}

}  // namespace
}  // namespace kestrane::e2e
