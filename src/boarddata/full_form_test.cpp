#include "boarddata/full_form.h"

#include <gtest/gtest.h>

#include "testkit/failure_capture.h"

namespace kestrane::boarddata {
namespace {

using testkit::failureOf;

// The text of the path's full form on the host `where` describes, or
// "error N".
template <typename... Where>
std::string formedOn(std::string_view path, const Where&... where) {
  std::string text;
  auto failure = failureOf([&] { text = fullForm(path, where...).text; });
  return failure ? "error " + std::to_string(failure->code) : text;
}

// The same in a working directory, the root when none is given.
std::string formed(std::string_view path, const std::vector<std::string>& workingDirectory = {}) {
  return formedOn(path, workingDirectory);
}

TEST(FullForm, BoardPathsFromTheConfigurationItem) {
  const std::vector<std::string> bbs = {"BBS"};
  EXPECT_EQ(formed("c:\\quorvo\\MWORK\\FAREA.DAT"), "C:\\QUORVO\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formed("QUORVO\\MWORK\\FAREA.DAT", bbs), "C:\\BBS\\QUORVO\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formed("C:\\BBS\\..\\QUORVO\\MWORK\\FAREA.DAT", bbs), "C:\\QUORVO\\MWORK\\FAREA.DAT");
  // QUORVOBBSX has ten characters and no dot: the first eight form the base and the remaining SX
  // moves behind an inserted dot.
  EXPECT_EQ(formed("C:\\QUORVOBBSX\\MWORK\\FAREA.DAT"), "C:\\QUORVOBB.SX\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formed("\\MWORK\\FAREA.DAT", bbs), "C:\\MWORK\\FAREA.DAT");  // empty item
  EXPECT_EQ(formed("QUORVO\\MWORK\\FAREA.DAT"), "C:\\QUORVO\\MWORK\\FAREA.DAT");  // root as current directory
  EXPECT_EQ(formed("KESTRANE.CFG", bbs), "C:\\BBS\\KESTRANE.CFG");
  // A drive letter without a separator behind it is still relative, so BBS comes in just as it
  // does without the letter.
  EXPECT_EQ(formed("C:KESTRANE.CFG", bbs), "C:\\BBS\\KESTRANE.CFG");
}

// A working directory that could not be determined: a path that needs it
// names no directory (76), never the root or another one.
TEST(FullForm, AnUnknownWorkingDirectoryFailsOnlyThePathsThatNeedIt) {
  const std::optional<std::vector<std::string>> unknown;
  auto formedWithout = [&](std::string_view path) { return formedOn(path, unknown); };
  EXPECT_EQ(formedWithout("KESTRANE.TXT"), "error 76");
  EXPECT_EQ(formedWithout("QUORVO\\MWORK\\FAREA.DAT"), "error 76");
  EXPECT_EQ(formedWithout("C:KESTRANE.CFG"), "error 76");
  EXPECT_EQ(formedWithout("D:QUORVO"), "error 68");
  EXPECT_EQ(formedWithout("C:\\QUORVO\\MWORK\\FAREA.DAT"), "C:\\QUORVO\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formedWithout("/srv/q/MWORK/FAREA.DAT"), "C:/SRV/Q/MWORK/FAREA.DAT");
}

TEST(FullForm, SeparatorsAndDotComponents) {
  const std::vector<std::string> home = {"HOME", "SYSOP"};
  // A doubled separator stays in the text but adds no component to look up on the host.
  EXPECT_EQ(formed("C:\\QUORVO\\\\MWORK\\FAREA.DAT"), "C:\\QUORVO\\\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formed("/srv/QuorvoBoard\\MWORK\\FAREA.DAT"), "C:/SRV/QUORVOBO.ARD\\MWORK\\FAREA.DAT");
  EXPECT_EQ(formed("C:\\.\\QUORVO\\.\\X"), "C:\\QUORVO\\X");
  EXPECT_EQ(formed("..\\X", home), "C:\\HOME\\X");
  EXPECT_EQ(formed("..\\..\\X", home), "C:\\X");
  // HOME and SYSOP allow two steps up; the third would climb above the root, which is an error and
  // doesn't stop at the root.
  EXPECT_EQ(formed("..\\..\\..\\X", home), "error 64");
  EXPECT_EQ(formed("C:\\..\\X"), "error 64");
  EXPECT_EQ(formed("C:\\A\\..\\..\\X"), "error 64");
  // Only "." and ".." are resolved; another name that begins with a dot breaks the rules in a
  // written path.
  EXPECT_EQ(formed("C:\\...\\X"), "error 64");
  EXPECT_EQ(formed("C:\\.X\\Y"), "error 64");
  EXPECT_EQ(formed("C:\\..X\\Y"), "error 64");
}

TEST(FullForm, EightPlusThreeNames) {
  EXPECT_EQ(formed("C:\\A.BCDE"), "C:\\A.BCD");
  EXPECT_EQ(formed("C:\\ABCDEFGH.I"), "C:\\ABCDEFGH.I");
  EXPECT_EQ(formed("C:\\ABCDEFGHIJKL"), "C:\\ABCDEFGH.IJK");
  // A trailing dot with no extension behind it is kept, so "X." and "X" give different texts.
  EXPECT_EQ(formed("C:\\X.\\Y"), "C:\\X.\\Y");
  EXPECT_EQ(formed("C:\\A.B.C"), "error 64");
  // The second dot counts although it stands behind BCD, where the extension is cut: the check
  // covers dropped characters too.
  EXPECT_EQ(formed("C:\\A.BCDEF.G"), "error 64");
  EXPECT_EQ(formed("C:\\ABCDEFGHI.J"), "error 64");  // the inserted dot is the first one
  EXPECT_EQ(formed("c:\\\xe4q\xc9z"), "C:\\\xe4Q\xc9Z");  // only a to z change case
}

TEST(FullForm, ForbiddenCharactersAndWildcards) {
  // Each character is tried once inside a directory name and once at the end of the file name; the
  // failure message prints its code, since some of them are control characters.
  for (char c : std::string("\"+,:;<=>[]|\x01\x09\x1f")) {
    EXPECT_EQ(formed(std::string("C:\\A") + c + "B\\MWORK\\FAREA.DAT"), "error 64") << int(c);
    EXPECT_EQ(formed(std::string("C:\\QUORVO\\MWORK\\FAREA") + c), "error 64") << int(c);
  }
  EXPECT_EQ(formed("C:\\QUORVO\t\\MWORK\\FAREA.DAT"), "error 64");  // a trailing tab in the item
  EXPECT_EQ(formed("C:\\A.BCD;\\X"), "error 64");                   // also among dropped characters
  // Wildcards pass in directory components and are refused only in the last one, as the next two
  // cases show.
  EXPECT_EQ(formed("C:\\QU*RVO\\M?ORK\\FAREA.DAT"), "C:\\QU*RVO\\M?ORK\\FAREA.DAT");
  EXPECT_EQ(formed("C:\\QUORVO\\MWORK\\FAREA.*"), "error 64");
  EXPECT_EQ(formed("C:\\QUORVO\\MWORK\\?.DAT"), "error 64");
}

TEST(FullForm, DrivesOtherThanTheCurrentOne) {
  EXPECT_EQ(formed("D:X"), "error 68");
  EXPECT_EQ(formed("d:QUORVO\\MWORK\\FAREA.DAT"), "error 68");
  EXPECT_EQ(formed("D:A;B"), "error 68");  // the drive is looked at first
  // With a separator after the colon no current directory is needed, so an absent drive still gets
  // a full form; findHostPath then answers noPath for it.
  EXPECT_EQ(formed("D:\\X"), "D:\\X");
  EXPECT_EQ(formed("d:/x"), "D:/X");
}

// A host with drives: D: current, its directory \BBS; C: with its own
// current directory \WORK; E: unknown; F: without a known directory.
TEST(FullForm, TheHostsDrivesAndTheirCurrentDirectories) {
  const auto drives = [](char drive) -> DriveDirectory {
    switch (drive) {
      case 'C': return {true, std::vector<std::string>{"WORK"}};
      case 'D': return {true, std::vector<std::string>{"BBS"}};
      case 'F': return {true, std::nullopt};
      default: return {false, std::nullopt};
    }
  };
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"KESTRANE.CFG", "D:\\BBS\\KESTRANE.CFG"},
      {"\\QUORVO\\MWORK\\", "D:\\QUORVO\\MWORK\\"},
      {"c:QUORVO\\MWORK\\", "C:\\WORK\\QUORVO\\MWORK\\"},
      {"C:\\QUORVO", "C:\\QUORVO"},
      {"E:QUORVO", "error 68"},
      {"E:\\QUORVO", "E:\\QUORVO"},
      {"F:QUORVO", "error 76"},
  };
  for (const Case& c : cases) EXPECT_EQ(formedOn(c.path, 'D', drives), c.expected) << c.path;
}

TEST(FullForm, AtMost128Characters) {
  std::string path = "C:";
  for (int i = 0; i < 9; ++i) path += "\\ABCDEFGH.IJK";  // 2 + 9 x 13 = 119 characters
  EXPECT_EQ(formed(path + "\\ABCDEFGH"), path + "\\ABCDEFGH");  // 128
  EXPECT_EQ(formed(path + "\\ABCDEFGH."), "error 64");           // 129
  EXPECT_EQ(formed(path + "\\abcdefghij"), "error 64");          // 131 once shortened
  // The current directory counts as well.
  std::vector<std::string> deep(8, "abcdefghijkl");
  // 2 for "C:", 13 for each of eight directories shortened to "\ABCDEFGH.IJK", and 13 for
  // "\KESTRANE.CFG": 119 in all. The short "\X" adds 2 for 121, and another long directory would
  // make 134, above the limit of 128.
  EXPECT_EQ(formed("KESTRANE.CFG", deep).size(), 2 + 8 * 13 + 13u);
  deep.push_back("x");
  EXPECT_EQ(formed("KESTRANE.CFG", deep).size(), 2 + 8 * 13 + 2 + 13u);
  deep.push_back("abcdefghijkl");
  EXPECT_EQ(formed("KESTRANE.CFG", deep), "error 64");
}

TEST(FullForm, ComponentsKeepTheirWrittenSpelling) {
  FullForm form = fullForm("Quorvo\\MWORK\\users.dat", {"home", "Board Files"});
  EXPECT_EQ(form.text, "C:\\HOME\\BOARD FI.LES\\QUORVO\\MWORK\\USERS.DAT");
  EXPECT_EQ(form.drive, 'C');
  // Stops the test here on a wrong count, because the loop below indexes five components.
  ASSERT_EQ(form.components.size(), 5u);
  const std::pair<const char*, const char*> expected[] = {
      {"HOME", "home"}, {"BOARD FI.LES", "Board Files"}, {"QUORVO", "Quorvo"}, {"MWORK", "MWORK"},
      {"USERS.DAT", "users.dat"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(form.components[i].shortName, expected[i].first);
    EXPECT_EQ(form.components[i].written, expected[i].second);
    // The first two come from the working directory; findHostPath takes their written names as
    // they are, without a look-up by case or short form.
    EXPECT_EQ(form.components[i].fromWorkingDirectory, i < 2);
  }
}

TEST(ShortFormOfHostName, BringsAnyHostNameIntoEightPlusThree) {
  // In "my.long.dir.name" the earlier dots vanish, giving MYLONGDIR and NAME, then cut to eight
  // and three. In "a+b;c[1]=x" replacement comes to ten characters, A_B_C_1__X, so the last two
  // move behind an inserted dot.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"home", "HOME"},
      {"QuorvoBoard", "QUORVOBO.ARD"},
      {"Quorvo", "QUORVO"},
      {"notes.txt", "NOTES.TXT"},
      {"my.long.dir.name", "MYLONGDI.NAM"},
      {"archive.tar.gz", "ARCHIVET.GZ"},
      {".config", "CONFIG"},
      {"..hidden.d", "HIDDEN.D"},
      {"a+b;c[1]=x", "A_B_C_1_._X"},
      {"what?*", "WHAT__"},
      {"tab\there", "TAB_HERE"},
      {"back\\slash", "BACK_SLA.SH"},
      {"trailing.", "TRAILING."},
      {"...", "_"},
      {"caf\xc3\xa9", "CAF\xc3\xa9"},
  };
  for (const auto& [name, shortForm] : cases) EXPECT_EQ(shortFormOfHostName(name), shortForm) << name;
}

TEST(ShortFormOfHostName, WorkingDirectoriesAlwaysPassTheChecks) {
  // Several of these names would raise error 64 if written in a path; as working-directory names
  // they are converted first.
  std::vector<std::string> odd = {"srv", "a,b\"c", ".hidden", "x.y.z", "name:with|bars", "\x01\x7f", "ends."};
  EXPECT_EQ(formed("KESTRANE.CFG", odd), "C:\\SRV\\A_B_C\\HIDDEN\\XY.Z\\NAME_WIT.H_B\\_\x7f\\ENDS.\\KESTRANE.CFG");
}

}  // namespace
}  // namespace kestrane::boarddata
