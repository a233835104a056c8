// The program's messages as the README's table and the manual page's
// DIAGNOSTICS list them: both hold the same (error code, line) pairs, and
// every pair the program gives, when its files refuse it in every way at
// every step, its records hold out-of-range values and KESTRANE.CFG names
// every kind of wrong directory, is among them.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boardkit/record_encoder.h"
#include "boardkit/sample_user.h"
#include "flow/program.h"
#include "testkit/fake_file_system.h"
#include "testkit/fake_host.h"
#include "testkit/fakes.h"

namespace kestrane {
namespace {

using host::FileFault;
using Op = testkit::FakeFileSystem::Op;
using Pair = std::pair<int, int>;  // error code, line

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return text.str();
}

// The lines of a list such as "50, 70, 1000 and 1030" or "2170 to 2390";
// a range counts every tenth line, as the steps are numbered.
std::vector<int> linesOfList(const std::string& list) {
  std::vector<int> lines;
  static const std::regex item("([0-9]+)( to ([0-9]+))?");
  for (std::sregex_iterator it(list.begin(), list.end(), item), end; it != end; ++it) {
    const int first = std::stoi((*it)[1]);
    const int last = (*it)[3].matched ? std::stoi((*it)[3]) : first;
    for (int line = first; line <= last; line += 10) lines.push_back(line);
  }
  return lines;
}

// The README's "Messages" table: the code from the message column
// ("KESTRANE.CFG not found." is code 53), the lines from the lines column.
std::set<Pair> readmePairs(const std::string& readme) {
  const auto start = readme.find("\n## Messages\n");
  if (start == std::string::npos) {
    ADD_FAILURE() << "README.md has no Messages section";
    return {};
  }
  const auto end = readme.find("\n## ", start + 1);
  std::istringstream section(readme.substr(start, end - start));
  std::set<Pair> pairs;
  static const std::regex row("^\\| `([^|]*)` \\| ([^|]*) \\|.*");
  static const std::regex error("Error ([0-9]+) in line");
  std::string line;
  int rows = 0;
  while (std::getline(section, line)) {
    std::smatch cells;
    if (!std::regex_match(line, cells, row)) continue;
    ++rows;
    // One message, or several in backquotes: each with each line.
    const std::string message = cells[1];
    if (message == "Printer error.") continue;
    std::vector<int> numbers;
    if (message == "KESTRANE.CFG not found.") {
      numbers.push_back(53);
    } else {
      for (std::sregex_iterator it(message.begin(), message.end(), error), end; it != end; ++it)
        numbers.push_back(std::stoi((*it)[1]));
    }
    if (numbers.empty()) {
      ADD_FAILURE() << "not a message of the program: " << message;
      continue;
    }
    const std::vector<int> lines = linesOfList(cells[2]);
    if (lines.empty()) ADD_FAILURE() << "no lines for " << message;
    for (int number : numbers)
      for (int l : lines) pairs.insert({number, l});
  }
  EXPECT_GT(rows, 0) << "the Messages table has no rows";
  return pairs;
}

// The manual page's "Error numbers": each entry ".BR N ..." holds a line
// "Lines: ...".
std::set<Pair> manualPairs(const std::string& page) {
  const auto start = page.find("\n.SS Error numbers\n");
  if (start == std::string::npos) {
    ADD_FAILURE() << "kestrane.1 has no Error numbers";
    return {};
  }
  const auto end = page.find("\n.SH ", start);
  std::istringstream section(page.substr(start, end - start));
  std::set<Pair> pairs;
  static const std::regex entry("^\\.BR ([0-9]+) .*");
  int number = 0;
  bool listed = true;
  std::string line;
  while (std::getline(section, line)) {
    std::smatch match;
    if (std::regex_match(line, match, entry)) {
      if (!listed) ADD_FAILURE() << "error " << number << " lists no lines";
      number = std::stoi(match[1]);
      listed = false;
    } else if (line.starts_with("Lines: ") && number != 0) {
      for (int l : linesOfList(line)) pairs.insert({number, l});
      listed = true;
    }
  }
  if (!listed) ADD_FAILURE() << "error " << number << " lists no lines";
  return pairs;
}

std::string listed(const std::set<Pair>& pairs) {
  std::string text;
  for (const auto& [code, line] : pairs) text += " (" + std::to_string(code) + ", " + std::to_string(line) + ")";
  return text;
}

TEST(MessageTables, TheReadmeAndTheManualPageListTheSamePairs) {
  const auto readme = readmePairs(readText(KESTRANE_SOURCE_DIR "/README.md"));
  const auto manual = manualPairs(readText(KESTRANE_SOURCE_DIR "/doc/kestrane.1"));
  std::set<Pair> onlyReadme, onlyManual;
  for (const auto& p : readme)
    if (!manual.contains(p)) onlyReadme.insert(p);
  for (const auto& p : manual)
    if (!readme.contains(p)) onlyManual.insert(p);
  EXPECT_TRUE(onlyReadme.empty()) << "in README.md only:" << listed(onlyReadme);
  EXPECT_TRUE(onlyManual.empty()) << "in kestrane.1 only:" << listed(onlyManual);
}

const std::string home = "/home/sysop";
const std::string board = home + "/QUORVO";
const std::string mwork = board + "/MWORK/";

// One run of the program against the fakes, for one way things go wrong.
class ProgramRun : public testkit::FakeHost {
 public:
  explicit ProgramRun(const std::vector<UserFields>& users = {boardkit::alice(), boardkit::alice()}) {
    testkit::addBoard(files, users);
    files.addFile(home + "/KESTRANE.TXT", "old");
  }

  // The pair of the message the run ended with, if it ended with one.
  std::optional<Pair> message() {
    keyboard.keys.push_back("f");
    host::WaitPreparation preparation;
    host::Host host = with(preparation);
    flow::runProgram(host);
    const std::string& screen = display.events;
    const auto trap = screen.rfind("\a\n\a");
    if (trap == std::string::npos) return std::nullopt;
    const std::string text = screen.substr(trap + 3);
    if (text == "KESTRANE.CFG not found.\n") return Pair{53, 50};
    static const std::regex error("Error ([0-9]+) in line ([0-9]+) \\.\n");
    std::smatch match;
    if (!std::regex_match(text, match, error)) {
      ADD_FAILURE() << "an unknown message: " << text;
      return std::nullopt;
    }
    return Pair{std::stoi(match[1]), std::stoi(match[2])};
  }
};

const FileFault everyFault[] = {FileFault::noPath,   FileFault::noFile, FileFault::denied,       FileFault::locked,
                                FileFault::readOnly, FileFault::full,   FileFault::tooManyFiles, FileFault::isDirectory,
                                FileFault::notReady, FileFault::media,  FileFault::other};

const Op everyOp[] = {Op::openReadWrite, Op::openWriteOnly, Op::openReadOnly, Op::create, Op::read,  Op::write,
                      Op::size,          Op::truncate,      Op::list,         Op::close,  Op::lookUp};

// Fails the test for each pair the program gave that README.md does not
// list (kestrane.1 lists the same, as the test above holds).
void expectListed(const std::set<Pair>& given) {
  const auto readme = readmePairs(readText(KESTRANE_SOURCE_DIR "/README.md"));
  EXPECT_FALSE(given.empty());
  std::set<Pair> unlisted;
  for (const auto& p : given)
    if (!readme.contains(p)) unlisted.insert(p);
  EXPECT_TRUE(unlisted.empty()) << "given by the program but listed nowhere:" << listed(unlisted)
                                << "\n(given:" << listed(given) << ")";
}

class GivenPairs : public ::testing::Test {
 protected:
  void note(ProgramRun& run) {
    if (const auto pair = run.message()) given.insert(*pair);
  }
  std::set<Pair> given;
};

TEST_F(GivenPairs, FilesRefusedAtEveryStepAreListed) {
  // Every operation on every file refused in every way, at its first and
  // second call, with the file there or missing; every look-up and listing
  // of the directories on the way likewise.
  const std::string files[] = {home + "/KESTRANE.CFG", mwork + "FAREA.DAT", mwork + "MCONF.DAT",
                               mwork + "USERS.DAT",    mwork + "USERS.SUP", home + "/KESTRANE.TXT"};
  for (const auto& path : files) {
    for (const Op op : everyOp) {
      if (op == Op::list) continue;
      for (const FileFault fault : everyFault) {
        for (const int after : {0, 1}) {
          for (const bool missing : {false, true}) {
            ProgramRun run;
            if (missing) run.files.remove(path);
            run.files.failOn(path, op, fault, after);
            note(run);
          }
        }
      }
    }
  }
  for (const auto& directory : {home, board, board + "/MWORK"}) {
    for (const Op op : {Op::lookUp, Op::list}) {
      for (const FileFault fault : everyFault) {
        for (const int after : {0, 1}) {
          ProgramRun run;
          run.files.failOn(directory, op, fault, after);
          note(run);
        }
      }
    }
  }

  expectListed(given);
}

TEST_F(GivenPairs, WriteOutsRefusedAtEveryLineAreListed) {
  // Every write-out of KESTRANE.TXT refused, block by block, over a listing
  // long enough to meet every one of the sheet's lines.
  const std::vector<UserFields> many(40, boardkit::alice());
  const std::uint64_t listingBytes = 40 * (35 + 22 * 77 + 3);
  for (const FileFault fault : everyFault) {
    for (std::uint64_t position = 0; position < listingBytes; position += 512) {
      ProgramRun run(many);
      run.files.failWritesReaching(home + "/KESTRANE.TXT", position, fault, true);
      note(run);
    }
  }
  for (int line = 2170; line <= 2390; line += 10) {
    EXPECT_TRUE(given.contains({61, line})) << "no write-out met line " << line;
  }

  expectListed(given);
}

TEST_F(GivenPairs, DamagedRecordsAndWrongDirectoriesAreListed) {
  // Records with every number at the ends of its range and beyond the
  // sheet's rules.
  std::vector<std::function<void(UserFields&)>> damage;
  for (std::int16_t UserFields::*field :
       {&UserFields::security,     &UserFields::numCallsTotal, &UserFields::timeLeftToday, &UserFields::lastMesgArea,
        &UserFields::lastFileArea, &UserFields::protocol,      &UserFields::expertMode,    &UserFields::lockedOut,
        &UserFields::deleted,      &UserFields::numCallsToday, &UserFields::logonScreen,   &UserFields::goodbyeScreen,
        &UserFields::bulletins,    &UserFields::newFiles,      &UserFields::newsletter,    &UserFields::netStatus,
        &UserFields::editor,       &UserFields::chatStatus,    &UserFields::checkMsgs,     &UserFields::filesDlToday,
        &UserFields::archiver}) {
    for (const std::int16_t value :
         {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{5}, std::int16_t{256}, std::int16_t{32767}}) {
      damage.push_back([field, value](UserFields& u) { u.*field = value; });
    }
  }
  for (std::int32_t UserFields::*field :
       {&UserFields::filesUlTotal, &UserFields::filesDlTotal, &UserFields::kUlTotal, &UserFields::kDlTotal,
        &UserFields::messagesPosted, &UserFields::bytesDlToday}) {
    for (const std::int32_t value :
         {std::int32_t{-2147483647 - 1}, std::int32_t{-1}, std::int32_t{2147483600}, std::int32_t{2147483647}}) {
      damage.push_back([field, value](UserFields& u) { u.*field = value; });
    }
  }
  for (const auto& change : damage) {
    UserFields user = boardkit::alice();
    change(user);
    ProgramRun run({boardkit::alice(), user});
    note(run);
  }

  // KESTRANE.CFG naming every kind of wrong directory, and board files of
  // sizes the record length cannot take.
  for (const std::string& config :
       {std::string(), std::string("   \r\n"), std::string(70000, 'A'), std::string("D:QUORVO\r\n"),
        std::string("D:\\QUORVO\r\n"), std::string("NOPE\r\n"), std::string(".HIDDEN\r\n"), std::string("A\tB\r\n"),
        std::string("QUO..RVO\r\n"), std::string("QUO<RVO\r\n"), "C:\\" + std::string(130, 'Q') + "\r\n",
        std::string("C:\\QUORVO\r\n"), std::string("\x1a"), std::string("..\\..\\..\\..\r\n")}) {
    ProgramRun run;
    run.files.addFile(home + "/KESTRANE.CFG", config);
    note(run);
  }
  for (const auto& [areas, conferences] : {std::pair{0, 0}, std::pair{20000, 0}, std::pair{0, 4000}}) {
    ProgramRun run;
    run.files.addFile(mwork + "FAREA.DAT", "");
    run.files.addFile(mwork + "MCONF.DAT", "");
    run.files.reportSize(mwork + "FAREA.DAT", std::uint64_t(areas) * 1280);
    run.files.reportSize(mwork + "MCONF.DAT", std::uint64_t(conferences) * 256);
    note(run);
  }
  {
    ProgramRun run;
    run.files.loseWorkingDirectory();
    note(run);
  }
  expectListed(given);
}

}  // namespace
}  // namespace kestrane
