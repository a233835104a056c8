/*
 * Builds the expected listing text from one hand-written UTF-8 picture of the box. The picture
 * gets its record numbers first, then its code page 437 bytes and line ends, and is then repeated
 * for each record with a form feed after it. The byte-to-step lookup relies on the same layout
 * through the size constants in the header, so a change to the line count or width must be made in
 * both.
 */
#include "e2e/listing_support.h"

#include "e2e/board.h"

namespace kestrane::e2e {

// The values are literals, not read from alice(), so a change to the sample user has to be
// repeated here.
std::vector<std::string> aliceBoxLines(int userCount, int recordNumber) {
  std::vector<std::string> lines = {
      "    ┌───────────────────────────────────────┬─────────────────────────────┐",
      "    │  Name: ALICE                          │    Record     1 of     3    │",
      "    │ Alias: WONDER                         ├─────────────────────────────┤",
      "    │  City: OXFORD                         │      Locked Out: No         │",
      "    │ Pword: *************** DOB:  05-04-52 │         Deleted: No         │",
      "    │ Phone: 555-0100       Security:    10 ├─────────────────────────────┤",
      "    ├───────────────────────────────────────┤     Expert Mode: Expert     │",
      "    │      First Call: 01-02-95             │     Chat Status: Available  │",
      "    │       Last Call: 12-24-95 23:59       │          Editor: Full       │",
      "    │ Last File Check: 12-20-95             │      Check Msgs: Yes        │",
      "    │ Subscriber Till: 12-31-99             │        Protocol: Z          │",
      "    │ Time Left Today:    60 minutes        ├─────────────────────────────┤",
      "    │ Num Calls Total:    42                │ Files U/L Total:         12 │",
      "    │ Num Calls Today:     2                │     K U/L Total:        567 │",
      "    ├───────────────────────────────────────┤ Files D/L Total:         34 │",
      "    │ Vandrel [X] Logon Screen      [ ] ZIP │ Files D/L Today:          5 │",
      "    │         [ ] Goodbye Screen    [ ] LHA │     K D/L Total:       8901 │",
      "    │         [X] Bulletins         [X] ARJ │     K D/L Today:          2 │",
      "    │         [ ] New Files         [ ] ARC │  Last File Area:          7 │",
      "    │         [X] Newsletter        [ ] PAK │  Last Mesg Area:          3 │",
      "    │         [ ] Net Status                │ Messages posted:         77 │",
      "    └───────────────────────────────────────┴─────────────────────────────┘",
  };
  // The two number slots of five, right-aligned: "Record ##### of #####".
  auto slot = [](int value) {
    const std::string digits = std::to_string(value);
    // The size is unsigned: without the test, a number of six digits would wrap the subtraction to
    // a huge count.
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
  };
  // The 14 characters are 5 + 4 + 5; record 2 of 3 gives "    2 of     3", and the right border
  // stays in place while both numbers fit five digits.
  lines[1].replace(lines[1].find("Record ") + 7, 14, slot(recordNumber) + " of " + slot(userCount));
  return lines;
}

std::string sheetHeading() { return "     KESTRANE v1.2     " + todayOnSheet(); }

std::string aliceSheetInFile(int userCount, int recordNumber) {
  std::string bytes = sheetHeading() + "\r\n";
  // Converted, each box-drawing glyph is one byte instead of three, which makes the line the 75
  // bytes that sheetBytesInFile counts.
  for (const auto& line : aliceBoxLines(userCount, recordNumber)) bytes += cp437(line) + "\r\n";
  return bytes;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // Bytes that end in CR LF add no empty last line, and empty input gives no lines.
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
  // Tested before the division, which would otherwise take offset 1729 for a 23rd box line, step
  // 2400.
  if (inRecord >= sheetBytesInFile) return 1485;
  // Offsets 35 to 111 give 2180, 112 gives 2190, and 1728, the last byte of the box, gives 2390.
  return 2180 + 10 * static_cast<int>((inRecord - 35) / 77);
}

Board manyAlices() {
  Board board;
  board.users.assign(100, alice());
  return board;
}

}  // namespace kestrane::e2e
