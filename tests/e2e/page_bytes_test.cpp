// What the terminal receives from one page of the screen listing to the
// next: only what differs between the two sheets, not a blank screen and
// then the whole new sheet.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "e2e/board.h"
#include "e2e/harness.h"

namespace kestrane::e2e {
namespace {

using namespace std::chrono_literals;

// Fifty users whose sheets differ from one to the next in names, places,
// dates and counters, as on a real board.
Board variedBoard() {
  static const char* const names[] = {"ALICE LIDDELL", "BOB", "CAROL ANN SMITH", "DAVE", "EVE MALLORY"};
  static const char* const cities[] = {"OSLO", "BERGEN, NORWAY", "TRONDHEIM", "LONDON ENGLAND", "ROME"};
  Board board;
  for (int i = 0; i < 50; ++i) {
    UserFields user = plainUser(std::string(names[i % 5]) + " " + std::to_string(i + 1));
    user.city = cities[(i * 3) % 5];
    user.alias = i % 2 == 0 ? "NIGHT OWL" : "";
    user.phone = "555-" + std::to_string(1000 + i * 37);
    user.dob = "0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10) + "-71";
    user.security = static_cast<std::int16_t>(10 * (i % 7));
    user.numCallsTotal = static_cast<std::int16_t>(i * 13);
    user.timeLeftToday = static_cast<std::int16_t>(60 - i);
    user.filesUlTotal = i * 101;
    user.kDlTotal = i * 2048;
    user.messagesPosted = i * 7;
    user.expertMode = static_cast<std::int16_t>(i % 3);
    user.logonScreen = static_cast<std::int16_t>(i % 2);
    user.archiver = static_cast<std::int16_t>(i % 5);
    board.users.push_back(user);
  }
  return board;
}

// The length of the UTF-8 sequence of a glyph that starts with `lead`.
std::size_t glyphLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// A row of the pane as its 80 cells, each the UTF-8 bytes of its glyph.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < row.size();) {
    const std::size_t length = glyphLength(row[i]);
    cells.push_back(row.substr(i, length));
    i += length;
  }
  cells.resize(80, " ");
  return cells;
}

// The bytes the terminal needs to go from one screen to the other: for each
// run of cells that differ, one cursor move (ESC [ row ; column H) and the
// new cells' glyphs.
std::size_t differenceBytes(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  std::size_t bytes = 0;
  for (std::size_t r = 0; r < 25; ++r) {
    const auto before = cellsOf(r < from.size() ? from[r] : "");
    const auto after = cellsOf(r < to.size() ? to[r] : "");
    for (std::size_t c = 0; c < 80;) {
      if (before[c] == after[c]) {
        ++c;
        continue;
      }
      bytes += 4 + std::to_string(r + 1).size() + std::to_string(c + 1).size();
      for (; c < 80 && before[c] != after[c]; ++c) bytes += after[c].size();
    }
  }
  return bytes;
}

std::size_t sizeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

// Waits until the recording has taken everything sent: it stops growing.
std::size_t settledSize(const std::string& path) {
  std::size_t size = sizeOf(path);
  for (int quiet = 0; quiet < 4;) {
    std::this_thread::sleep_for(50ms);
    const std::size_t now = sizeOf(path);
    quiet = now == size ? quiet + 1 : 0;
    size = now;
  }
  return size;
}

// The pane's screen as the bytes sent to it change it: cursor moves
// (ESC [ row ; column H, ESC [ H), clearing (ESC [ 2J) and glyphs. Tells
// whether rows 1 to 23, where a sheet stands, were all blank at any moment.
class ScreenReplay {
 public:
  explicit ScreenReplay(const std::vector<std::string>& rows) {
    for (std::size_t r = 0; r < 25; ++r) cells_.push_back(cellsOf(r < rows.size() ? rows[r] : ""));
  }
  void replay(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= '@' && bytes[end] <= '~')) ++end;
        if (end == bytes.size()) break;
        const std::string parameters = bytes.substr(i + 2, end - i - 2);
        if (bytes[end] == 'H') {
          const auto semicolon = parameters.find(';');
          row_ = parameters.empty() ? 1 : std::stoi(parameters.substr(0, semicolon));
          column_ = semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1));
        } else if (bytes[end] == 'J' && parameters == "2") {
          for (auto& row : cells_) row.assign(80, " ");
        }
        i = end + 1;
      } else if (static_cast<unsigned char>(bytes[i]) < 0x20) {
        ++i;  // the bell
      } else {
        const std::size_t length = glyphLength(bytes[i]);
        if (row_ >= 1 && row_ <= 25 && column_ >= 1 && column_ <= 80) {
          cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = bytes.substr(i, length);
        }
        ++column_;
        i += length;
      }
      if (sheetRowsBlank()) blankSeen_ = true;
    }
  }
  bool blankSeen() const { return blankSeen_; }

 private:
  bool sheetRowsBlank() const {
    for (std::size_t r = 0; r < 23; ++r) {
      for (const auto& cell : cells_[r]) {
        if (cell != " ") return false;
      }
    }
    return true;
  }
  std::vector<std::vector<std::string>> cells_;
  int row_ = 1;
  int column_ = 1;
  bool blankSeen_ = false;
};

// Lists the board on the screen up to its first sheet, which it returns;
// from there on what the terminal receives is recorded in `log`.
std::vector<std::string> firstSheetThenRecord(ProgramInTmux& term, const Board& board, const std::string& log) {
  term.waitForText("[Esc]?");
  term.sendText("s");
  std::vector<std::string> first = term.waitForSheet("Name: " + board.users[0].name);
  term.recordOutput(log);
  return first;
}

TEST(PageBytes, NoBlankScreenIsSentBetweenTwoSheets) {
  TempDir dir;
  const Board board = variedBoard();
  writeBoard(dir.path(), board);
  ProgramInTmux term(dir.path());
  const std::string log = dir / "sent";
  ScreenReplay screen(firstSheetThenRecord(term, board, log));
  term.sendText("x");
  term.waitForSheet("Name: " + board.users[1].name);
  settledSize(log);
  screen.replay(readFile(log));
  EXPECT_FALSE(screen.blankSeen()) << "the terminal showed a blank screen between the sheets";
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

TEST(PageBytes, PagesTwoToElevenSendLittleMoreThanTheDifference) {
  TempDir dir;
  const Board board = variedBoard();
  writeBoard(dir.path(), board);
  ProgramInTmux term(dir.path());
  const std::string log = dir / "sent";
  std::vector<std::string> last = firstSheetThenRecord(term, board, log);
  std::size_t needed = 0;
  for (int page = 2; page <= 11; ++page) {
    term.sendText("x");
    std::vector<std::string> shown = term.waitForSheet("Name: " + board.users[page - 1].name);
    needed += differenceBytes(last, shown);
    last = shown;
  }
  const std::size_t sent = settledSize(log);
  EXPECT_GT(needed, 0U);
  EXPECT_LE(sent * 2, needed * 3) << sent << " bytes sent for what " << needed << " bytes would draw";
  term.sendKeys("Escape");
  EXPECT_EQ(term.waitForExit(), 0);
}

}  // namespace
}  // namespace kestrane::e2e
