// The demo board that `make demo` lists: a dozen users, every one of which
// the listing accepts, one of them with counters that fill their slots.

#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/board.h"
#include "e2e/harness.h"
#include "e2e/listing_support.h"

namespace kestrane::e2e {
namespace {

TEST(DemoBoard, ListsEveryUserWithoutAFailure) {
  TempDir dir;
  const std::string command = std::string(KESTRANE_BOARD_WRITER) + " demo " + dir.path();
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto before = snapshot(dir.path());
  RunOptions options;
  options.workingDirectory = dir.path();
  options.input = "f" + std::string(24, 'x');
  RunResult result = runRedirected(options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.output.ends_with("[Esc]? f")) << result.output;

  const std::string listing = readFile(dir / "KESTRANE.TXT");
  auto lines = splitLines(listing);
  ASSERT_EQ(lines.size(), 12u * 24);
  bool someSlotFull = false;
  for (std::size_t sheet = 0; sheet < 12; ++sheet) {
    const std::size_t first = sheet * 24;
    EXPECT_EQ(lines[first], sheetHeading());
    const std::string number = std::to_string(sheet + 1);
    EXPECT_EQ(lines[first + 2].substr(49, 21), "Record " + std::string(5 - number.size(), ' ') + number + " of    12")
        << "sheet " << sheet + 1;
    EXPECT_EQ(lines[first + 23], "\x0c");
    for (std::size_t l = first + 1; l < first + 23; ++l) {
      EXPECT_EQ(lines[l].size(), 75u) << "no demo value overflows its slot";
      // A 10-wide number slot filled to its first column.
      if (lines[l].size() == 75 && lines[l][62] == ' ' && lines[l][63] != ' ' && lines[l].ends_with(" \xB3"))
        someSlotFull = someSlotFull || lines[l].substr(63, 10).find(' ') == std::string::npos;
    }
  }
  EXPECT_TRUE(someSlotFull) << "one user's counters fill their slots";
  // Listing the board changes none of its files.
  auto after = snapshot(dir.path());
  after.erase(std::remove_if(after.begin(), after.end(), [](const auto& f) { return f.first == "KESTRANE.TXT"; }),
              after.end());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kestrane::e2e
