#include "e2e/listing_support.h"

#include "e2e/board.h"

namespace kestrane::e2e {

UserFields alice() {
  UserFields u;
  u.name = "ALICE";
  u.alias = "ALI";
  u.city = "OSLO";
  u.pword = "secret";
  u.dob = "01-02-70";
  u.phone = "555-1234";
  u.security = 10;
  u.firstCall = "03-04-95";
  u.lastCall = "05-06-95 10:00";
  u.lastFileCheck = "07-08-95";
  u.protocol = 'Z';
  u.timeLeftToday = 60;
  u.numCallsTotal = 5;
  u.numCallsToday = 1;
  u.filesUlTotal = 2;
  u.kUlTotal = 300;
  u.filesDlTotal = 4;
  u.filesDlToday = 1;
  u.kDlTotal = 500;
  u.bytesDlToday = 2048;
  u.lastFileArea = 3;
  u.lastMesgArea = 4;
  u.messagesPosted = 7;
  u.expertMode = 1;
  u.editor = 2;
  u.logonScreen = 1;
  u.bulletins = 1;
  u.newsletter = 1;
  u.archiver = 2;
  return u;
}

std::vector<std::string> aliceBoxLines(int userCount, int recordNumber) {
  std::vector<std::string> lines = {
      "    ┌───────────────────────────────────────┬─────────────────────────────┐",
      "    │  Name: ALICE                          │    Record     1 of     3    │",
      "    │ Alias: ALI                            ├─────────────────────────────┤",
      "    │  City: OSLO                           │      Locked Out: No         │",
      "    │ Pword: *************** DOB:  01-02-70 │         Deleted: No         │",
      "    │ Phone: 555-1234       Security:    10 ├─────────────────────────────┤",
      "    ├───────────────────────────────────────┤     Expert Mode: Expert     │",
      "    │      First Call: 03-04-95             │     Chat Status: Available  │",
      "    │       Last Call: 05-06-95 10:00       │          Editor: Full       │",
      "    │ Last File Check: 07-08-95             │      Check Msgs: Yes        │",
      "    │ Subscriber Till:                      │        Protocol: Z          │",
      "    │ Time Left Today:    60 minutes        ├─────────────────────────────┤",
      "    │ Num Calls Total:     5                │ Files U/L Total:          2 │",
      "    │ Num Calls Today:     1                │     K U/L Total:        300 │",
      "    ├───────────────────────────────────────┤ Files D/L Total:          4 │",
      "    │ Vandrel [X] Logon Screen      [ ] ZIP │ Files D/L Today:          1 │",
      "    │         [ ] Goodbye Screen    [ ] LHA │     K D/L Total:        500 │",
      "    │         [X] Bulletins         [X] ARJ │     K D/L Today:          2 │",
      "    │         [ ] New Files         [ ] ARC │  Last File Area:          3 │",
      "    │         [X] Newsletter        [ ] PAK │  Last Mesg Area:          4 │",
      "    │         [ ] Net Status                │ Messages posted:          7 │",
      "    └───────────────────────────────────────┴─────────────────────────────┘",
  };
  // The two number slots of five, right-aligned: "Record ##### of #####".
  auto slot = [](int value) {
    const std::string digits = std::to_string(value);
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
  };
  lines[1].replace(lines[1].find("Record ") + 7, 14, slot(recordNumber) + " of " + slot(userCount));
  return lines;
}

std::string sheetHeading() { return "     KESTRANE v1.2     " + todayOnSheet(); }

std::string aliceSheetInFile(int userCount, int recordNumber) {
  std::string bytes = sheetHeading() + "\r\n";
  for (const auto& line : aliceBoxLines(userCount, recordNumber)) bytes += cp437(line) + "\r\n";
  return bytes;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < bytes.size()) lines.push_back(bytes.substr(start));
      return lines;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
}

std::string aliceListingInFile(int userCount) {
  std::string listing;
  for (int r = 1; r <= userCount; ++r) listing += aliceSheetInFile(userCount, r) + "\x0c\r\n";
  return listing;
}

int stepWritingByte(std::size_t offset) {
  const std::size_t inRecord = offset % recordBytesInFile;
  if (inRecord < 35) return 2170;
  if (inRecord >= sheetBytesInFile) return 1485;
  return 2180 + 10 * static_cast<int>((inRecord - 35) / 77);
}

}  // namespace kestrane::e2e
