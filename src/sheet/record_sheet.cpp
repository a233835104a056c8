#include "sheet/record_sheet.h"

#include <cstdint>

#include "base/failure.h"
#include "base/single_precision.h"
#include "console/plain_print.h"
#include "sheet/template_formatter.h"

namespace kestrane {

namespace {

// The sheet's lines in code page 437; the frame uses the single-line box
// characters (0xDA top left, 0xC4 rule, 0xC2 and 0xC1 panel joins, 0xBF top
// right, 0xB3 vertical, 0xC3 and 0xB4 divider ends, 0xC0 bottom left, 0xD9
// bottom right).
constexpr std::string_view topBorder =
    "    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr std::string_view bottomBorder =
    "    \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

// The 29 rules of a right-panel divider, and the 39 of a left-panel one.
#define KESTRANE_RULE29                                                                                        \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4"
#define KESTRANE_RULE39 KESTRANE_RULE29 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"

constexpr std::string_view nameTemplate =
    "    \xB3  Name: \\                            \\ \xB3    Record ##### of #####    \xB3";
constexpr std::string_view aliasTemplate =
    "    \xB3 Alias: \\                            \\ \xC3" KESTRANE_RULE29 "\xB4";
constexpr std::string_view cityTemplate =
    "    \xB3  City: \\                            \\ \xB3      Locked Out: \\ \\        \xB3";
constexpr std::string_view pwordTemplate =
    "    \xB3 Pword: \\             \\ DOB:  \\      \\ \xB3         Deleted: \\ \\        \xB3";
constexpr std::string_view phoneTemplate =
    "    \xB3 Phone: \\          \\   Security: ##### \xC3" KESTRANE_RULE29 "\xB4";
constexpr std::string_view expertTemplate =
    "    \xC3" KESTRANE_RULE39 "\xB4     Expert Mode: \\      \\   \xB3";
constexpr std::string_view firstCallTemplate =
    "    \xB3      First Call: \\      \\             \xB3     Chat Status: \\        \\ \xB3";
constexpr std::string_view lastCallTemplate =
    "    \xB3       Last Call: \\            \\       \xB3          Editor: \\  \\       \xB3";
constexpr std::string_view fileCheckTemplate =
    "    \xB3 Last File Check: \\      \\             \xB3      Check Msgs: \\ \\        \xB3";
constexpr std::string_view subscriberTemplate =
    "    \xB3 Subscriber Till: \\      \\             \xB3        Protocol: \\\\         \xB3";
constexpr std::string_view timeLeftTemplate =
    "    \xB3 Time Left Today: ##### minutes        \xC3" KESTRANE_RULE29 "\xB4";
constexpr std::string_view callsTotalTemplate =
    "    \xB3 Num Calls Total: #####                \xB3 Files U/L Total: ########## \xB3";
constexpr std::string_view callsTodayTemplate =
    "    \xB3 Num Calls Today: #####                \xB3     K U/L Total: ########## \xB3";
constexpr std::string_view filesDlTotalTemplate =
    "    \xC3" KESTRANE_RULE39 "\xB4 Files D/L Total: ########## \xB3";
constexpr std::string_view logonTemplate =
    "    \xB3 Vandrel [!] Logon Screen      [!] ZIP \xB3 Files D/L Today: ########## \xB3";
constexpr std::string_view goodbyeTemplate =
    "    \xB3         [!] Goodbye Screen    [!] LHA \xB3     K D/L Total: ########## \xB3";
constexpr std::string_view bulletinsTemplate =
    "    \xB3         [!] Bulletins         [!] ARJ \xB3     K D/L Today: ########## \xB3";
constexpr std::string_view newFilesTemplate =
    "    \xB3         [!] New Files         [!] ARC \xB3  Last File Area:      ##### \xB3";
constexpr std::string_view newsletterTemplate =
    "    \xB3         [!] Newsletter        [!] PAK \xB3  Last Mesg Area:      ##### \xB3";
constexpr std::string_view netStatusTemplate =
    "    \xB3         [!] Net Status                \xB3 Messages posted: ########## \xB3";

#undef KESTRANE_RULE39
#undef KESTRANE_RULE29

constexpr std::size_t sheetWidth = 75;
static_assert(topBorder.size() == sheetWidth && bottomBorder.size() == sheetWidth);
static_assert(nameTemplate.size() == sheetWidth && aliasTemplate.size() == sheetWidth && cityTemplate.size() == sheetWidth);
static_assert(pwordTemplate.size() == sheetWidth && phoneTemplate.size() == sheetWidth && expertTemplate.size() == sheetWidth);
static_assert(firstCallTemplate.size() == sheetWidth && lastCallTemplate.size() == sheetWidth);
static_assert(fileCheckTemplate.size() == sheetWidth && subscriberTemplate.size() == sheetWidth);
static_assert(timeLeftTemplate.size() == sheetWidth && callsTotalTemplate.size() == sheetWidth);
static_assert(callsTodayTemplate.size() == sheetWidth && filesDlTotalTemplate.size() == sheetWidth);
static_assert(logonTemplate.size() == sheetWidth && goodbyeTemplate.size() == sheetWidth);
static_assert(bulletinsTemplate.size() == sheetWidth && newFilesTemplate.size() == sheetWidth);
static_assert(newsletterTemplate.size() == sheetWidth && netStatusTemplate.size() == sheetWidth);

// The template lines with their slots found, once for the whole run: the
// sheet of every record walks these slots instead of searching each line's
// bytes for them again.
struct SheetLayouts {
  TemplateLayout nameLine{nameTemplate};
  TemplateLayout aliasLine{aliasTemplate};
  TemplateLayout cityLine{cityTemplate};
  TemplateLayout pwordLine{pwordTemplate};
  TemplateLayout phoneLine{phoneTemplate};
  TemplateLayout expertLine{expertTemplate};
  TemplateLayout firstCallLine{firstCallTemplate};
  TemplateLayout lastCallLine{lastCallTemplate};
  TemplateLayout fileCheckLine{fileCheckTemplate};
  TemplateLayout subscriberLine{subscriberTemplate};
  TemplateLayout timeLeftLine{timeLeftTemplate};
  TemplateLayout callsTotalLine{callsTotalTemplate};
  TemplateLayout callsTodayLine{callsTodayTemplate};
  TemplateLayout filesDlTotalLine{filesDlTotalTemplate};
  TemplateLayout logonLine{logonTemplate};
  TemplateLayout goodbyeLine{goodbyeTemplate};
  TemplateLayout bulletinsLine{bulletinsTemplate};
  TemplateLayout newFilesLine{newFilesTemplate};
  TemplateLayout newsletterLine{newsletterTemplate};
  TemplateLayout netStatusLine{netStatusTemplate};
};

const SheetLayouts& sheetLayouts() {
  static const SheetLayouts layouts;
  return layouts;
}

// The password never reaches any output; its slot always shows this mask.
constexpr std::string_view pwordMask = "***************";

struct CodeTable {
  std::string_view zero, one, two;
};

constexpr CodeTable noYes{"No", "Yes", "???"};
constexpr CodeTable expertModes{"Novice", "Expert", "Super"};
constexpr CodeTable chatStates{"Available", "Unavailabl", "???"};
constexpr CodeTable editors{"None", "Line", "Full"};
constexpr CodeTable yesNo{"Yes", "No", "???"};

// The text of a code, by exact equality of the held value.
std::string_view codeText(float code, const CodeTable& table) {
  if (code == 0.0f) return table.zero;
  if (code == 1.0f) return table.one;
  if (code == 2.0f) return table.two;
  return "???";
}

// The piece of length 1 of " X" at position flag + 1: a blank for 0, "X" for
// 1, empty past the end of the text.
std::string_view flagMark(float flag) {
  constexpr std::string_view marks = " X";
  const std::int16_t position = toInt16(flag + 1.0f);
  if (position < 1) raiseError(error::illegalFunctionCall);
  if (static_cast<std::size_t>(position) > marks.size()) return {};
  return marks.substr(static_cast<std::size_t>(position) - 1, 1);
}

void writeTwoDigits(char* out, int value) {
  value %= 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void printRecordSheet(const UserRecord& record, float recordNumber, float userCount, std::string_view title,
                      LineSink& channel, host::Clock& clock) {
  using enum LineMark;
  const SheetLayouts& layouts = sheetLayouts();
  enterStep(1999);

  enterStep(2000);
  const std::string_view lockedOutText = codeText(record.lockedOut, noYes);
  enterStep(2010);
  const std::string_view deletedText = codeText(record.deleted, noYes);
  enterStep(2020);
  const std::string_view expertModeText = codeText(record.expertMode, expertModes);
  enterStep(2030);
  const std::string_view chatStatusText = codeText(record.chatStatus, chatStates);
  enterStep(2040);
  const std::string_view editorText = codeText(record.editor, editors);
  enterStep(2050);
  const std::string_view checkMsgsText = codeText(record.checkMsgs, yesNo);

  enterStep(2060);
  const std::string_view logonMark = flagMark(record.logonScreen);
  enterStep(2070);
  const std::string_view goodbyeMark = flagMark(record.goodbyeScreen);
  enterStep(2080);
  const std::string_view bulletinsMark = flagMark(record.bulletins);
  enterStep(2090);
  const std::string_view newFilesMark = flagMark(record.newFiles);
  enterStep(2100);
  const std::string_view newsletterMark = flagMark(record.newsletter);
  enterStep(2110);
  const std::string_view netStatusMark = flagMark(record.netStatus);

  enterStep(2120);
  char archiverMarks[5] = {' ', ' ', ' ', ' ', ' '};
  enterStep(2130);
  const std::int16_t archiverPosition = toInt16(record.archiver + 1.0f);
  if (archiverPosition < 1 || archiverPosition > 5) raiseError(error::illegalFunctionCall);
  archiverMarks[archiverPosition - 1] = 'X';
  enterStep(2140);
  std::string_view archiverMark[5];
  int i = 1;
  do {
    enterStep(2150);
    archiverMark[i - 1] = std::string_view(&archiverMarks[i - 1], 1);
    enterStep(2160);
    ++i;
  } while (i <= 5);

  enterStep(2170);
  const host::Date today = clock.today();
  char date[10];
  writeTwoDigits(date, today.month);
  date[2] = '-';
  writeTwoDigits(date + 3, today.day);
  date[5] = '-';
  writeTwoDigits(date + 6, today.year / 100);
  writeTwoDigits(date + 8, today.year);
  printText(channel, "     ", more);
  printText(channel, title, more);
  printText(channel, "     ", more);
  printText(channel, std::string_view(date, sizeof date), endsLine);

  enterStep(2180);
  printText(channel, topBorder, endsLine);

  enterStep(2190);
  {
    TemplateFormatter line(channel, layouts.nameLine);
    line.putText(record.name, more);
    line.putNumber(recordNumber, more);
    line.putNumber(userCount, endsLine);
  }
  enterStep(2200);
  TemplateFormatter(channel, layouts.aliasLine).putText(record.alias, endsLine);
  enterStep(2210);
  {
    TemplateFormatter line(channel, layouts.cityLine);
    line.putText(record.city, more);
    line.putText(lockedOutText, endsLine);
  }
  enterStep(2220);
  {
    TemplateFormatter line(channel, layouts.pwordLine);
    line.putText(pwordMask, more);
    line.putText(record.dob, more);
    line.putText(deletedText, endsLine);
  }
  enterStep(2230);
  {
    TemplateFormatter line(channel, layouts.phoneLine);
    line.putText(record.phone, more);
    line.putNumber(record.security, endsLine);
  }
  enterStep(2240);
  TemplateFormatter(channel, layouts.expertLine).putText(expertModeText, endsLine);
  enterStep(2250);
  {
    TemplateFormatter line(channel, layouts.firstCallLine);
    line.putText(record.firstCall, more);
    line.putText(chatStatusText, endsLine);
  }
  enterStep(2260);
  {
    TemplateFormatter line(channel, layouts.lastCallLine);
    line.putText(record.lastCall, more);
    line.putText(editorText, endsLine);
  }
  enterStep(2270);
  {
    TemplateFormatter line(channel, layouts.fileCheckLine);
    line.putText(record.lastFileCheck, more);
    line.putText(checkMsgsText, endsLine);
  }
  enterStep(2280);
  {
    TemplateFormatter line(channel, layouts.subscriberLine);
    line.putText(record.subscriberTill, more);
    // The protocol letter is made only now, so a bad code fails with the
    // line written up to its slot.
    const std::int16_t protocolCode = toInt16(record.protocol);
    if (protocolCode < 0 || protocolCode > 255) raiseError(error::illegalFunctionCall);
    const char protocolLetter = static_cast<char>(static_cast<unsigned char>(protocolCode));
    line.putText(std::string_view(&protocolLetter, 1), endsLine);
  }
  enterStep(2290);
  TemplateFormatter(channel, layouts.timeLeftLine).putNumber(record.timeLeftToday, endsLine);
  enterStep(2300);
  {
    TemplateFormatter line(channel, layouts.callsTotalLine);
    line.putNumber(record.numCallsTotal, more);
    line.putNumber(record.filesUlTotal, endsLine);
  }
  enterStep(2310);
  {
    TemplateFormatter line(channel, layouts.callsTodayLine);
    line.putNumber(record.numCallsToday, more);
    line.putNumber(record.kUlTotal, endsLine);
  }
  enterStep(2320);
  TemplateFormatter(channel, layouts.filesDlTotalLine).putNumber(record.filesDlTotal, endsLine);
  enterStep(2330);
  {
    TemplateFormatter line(channel, layouts.logonLine);
    line.putText(logonMark, more);
    line.putText(archiverMark[0], more);
    line.putNumber(record.filesDlToday, endsLine);
  }
  enterStep(2340);
  {
    TemplateFormatter line(channel, layouts.goodbyeLine);
    line.putText(goodbyeMark, more);
    line.putText(archiverMark[1], more);
    line.putNumber(record.kDlTotal, endsLine);
  }
  enterStep(2350);
  {
    TemplateFormatter line(channel, layouts.bulletinsLine);
    line.putText(bulletinsMark, more);
    line.putText(archiverMark[2], more);
    // Kilobytes: the byte count back as a 32-bit integer, divided with the
    // quotient truncated toward zero.
    const std::int32_t kDlToday = toInt32(record.bytesDlToday) / 1024;
    line.putInt32(kDlToday, endsLine);
  }
  enterStep(2360);
  {
    TemplateFormatter line(channel, layouts.newFilesLine);
    line.putText(newFilesMark, more);
    line.putText(archiverMark[3], more);
    line.putNumber(record.lastFileArea, endsLine);
  }
  enterStep(2370);
  {
    TemplateFormatter line(channel, layouts.newsletterLine);
    line.putText(newsletterMark, more);
    line.putText(archiverMark[4], more);
    line.putNumber(record.lastMesgArea, endsLine);
  }
  enterStep(2380);
  {
    TemplateFormatter line(channel, layouts.netStatusLine);
    line.putText(netStatusMark, more);
    line.putNumber(record.messagesPosted, endsLine);
  }

  enterStep(2390);
  printText(channel, bottomBorder, endsLine);

  enterStep(2990);
}

}  // namespace kestrane
