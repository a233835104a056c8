/*
 * Feeds hand-built screens to ShownCells::sendChanges and compares the runs it hands out with
 * expected lists. The helper sent() collects those runs and gives one fixed answer to every join
 * question. Each call also makes the ShownCells take the sent cells as shown, so the calls within
 * a test depend on their order: repeating one with the same cells must yield nothing.
 */
#include "console/shown_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kestrane::console {
namespace {

// Rows and columns count from 1 and end is excluded: column 80 alone is first 80, end 81.
struct CellRun {
  int row;
  int first;
  int end;
  bool operator==(const CellRun&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CellRun.
void PrintTo(const CellRun& run, std::ostream* out) {
  *out << "row " << run.row << " columns " << run.first << " to " << run.end;
}

// The runs one present sends; stretches of unchanged cells join runs when
// `joined` says so, and every stretch asked about is kept in `asked`.
std::vector<CellRun> sent(ShownCells& shown, const ShownCells::Cells& cells, bool joined = false,
                          std::vector<CellRun>* asked = nullptr) {
  std::vector<CellRun> runs;
  shown.sendChanges(
      cells,
      [&](int row, int first, int end) {
        if (asked) asked->push_back({row, first, end});
        return joined;
      },
      [&](int row, int first, int end) {
        runs.push_back({row, first, end});
      });
  return runs;
}

// Matches a new ShownCells, which starts with 0x20 everywhere, so a test gets runs only for cells
// it changes.
ShownCells::Cells blankCells() {
  ShownCells::Cells cells{};
  for (auto& row : cells) row.fill(' ');
  return cells;
}

TEST(ShownCellsTest, ChangedCellsGoOutInRunsRowByRowAndOnce) {
  ShownCells shown(host::screenRows, host::screenColumns);
  ShownCells::Cells cells = blankCells();
  cells[0][2] = cells[0][3] = cells[0][4] = 'A';  // row 1, columns 3 to 5
  cells[0][9] = 'B';                              // row 1, column 10
  cells[1][79] = 'C';                             // row 2, column 80
  cells[24][0] = 'D';                             // row 25, column 1
  EXPECT_EQ(sent(shown, cells), (std::vector<CellRun>{{1, 3, 6}, {1, 10, 11}, {2, 80, 81}, {25, 1, 2}}));
  EXPECT_EQ(sent(shown, cells), std::vector<CellRun>{});
  // Columns 3 and 5 were sent before and still match, so the run shrinks to column 4.
  cells[0][3] = 'E';
  EXPECT_EQ(sent(shown, cells), (std::vector<CellRun>{{1, 4, 5}}));
}

TEST(ShownCellsTest, TheBytesZeroAndFFLookLikeABlank) {
  ShownCells shown(host::screenRows, host::screenColumns);
  ShownCells::Cells cells = blankCells();
  cells[3][0] = 0x00;
  cells[3][1] = 0xFF;
  EXPECT_EQ(sent(shown, cells), std::vector<CellRun>{});
  EXPECT_EQ(ShownCells::looks(0x00), ' ');
  EXPECT_EQ(ShownCells::looks(0xFF), ' ');
  EXPECT_EQ(ShownCells::looks(0xDB), 0xDB);
}

TEST(ShownCellsTest, AStretchBetweenTwoRunsJoinsThemWhenAskedTo) {
  ShownCells::Cells cells = blankCells();
  cells[4][2] = cells[4][7] = 'A';  // row 5, columns 3 and 8
  cells[4][11] = 'B';               // and 12
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "joined" : "apart");
    // Made anew for each pass, since the first pass leaves the changed cells taken as shown and a
    // second would send nothing.
    ShownCells shown(host::screenRows, host::screenColumns);
    std::vector<CellRun> asked;
    const std::vector<CellRun> runs = sent(shown, cells, joined, &asked);
    // The stretch after the last run of a row is never asked about.
    EXPECT_EQ(asked, (std::vector<CellRun>{{5, 4, 8}, {5, 9, 12}}));
    EXPECT_EQ(runs,
              joined ? (std::vector<CellRun>{{5, 3, 13}}) : (std::vector<CellRun>{{5, 3, 4}, {5, 8, 9}, {5, 12, 13}}));
  }
}

TEST(ShownCellsTest, OnlyThePartThatFitsTheWindowIsSent) {
  ShownCells::Cells cells = blankCells();
  cells[1][39] = cells[1][40] = 'A';  // row 2, columns 40 and 41
  cells[10][0] = 'B';                 // row 11
  ShownCells shown(10, 40);
  EXPECT_EQ(shown.rows(), 10);
  EXPECT_EQ(shown.columns(), 40);
  // Column 41 and row 11 fall outside the window of 10 rows and 40 columns.
  EXPECT_EQ(sent(shown, cells), (std::vector<CellRun>{{2, 40, 41}}));
  // A window larger than the screen shows the screen.
  ShownCells large(50, 132);
  EXPECT_EQ(large.rows(), host::screenRows);
  EXPECT_EQ(large.columns(), host::screenColumns);
}

TEST(ShownCellsTest, AfterAResizeEveryVisibleCellIsSentAgain) {
  ShownCells shown(host::screenRows, host::screenColumns);
  ShownCells::Cells cells = blankCells();
  EXPECT_EQ(sent(shown, cells), std::vector<CellRun>{});
  shown.resize(3, 20);
  // The resize stored 0x100, which no byte equals, so even blanks differ; 20 visible columns make
  // end 21.
  EXPECT_EQ(sent(shown, cells), (std::vector<CellRun>{{1, 1, 21}, {2, 1, 21}, {3, 1, 21}}));
  EXPECT_EQ(sent(shown, cells), std::vector<CellRun>{});
}

}  // namespace
}  // namespace kestrane::console
