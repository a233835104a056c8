#include "sheet/record_sheet.h"

#include <cstdint>

#include <optional>

#include "base/failure.h"
#include "base/single_precision.h"
#include "console/plain_print.h"
#include "sheet/compiled_sheet.h"
#include "sheet/sheet_text.h"
#include "sheet/sheet_values.h"
#include "sheet/template_formatter.h"

namespace kestrane {

namespace {

using namespace sheet;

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

void writeTwoDigits(char* out, int value) {
  value %= 100;
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// Steps 2170 to 2390 through the template formatter and plain printing,
// piece by piece, with the date read at step 2170.
void writeSheetLines(const UserRecord& record, const SheetValues& values, float recordNumber, float userCount,
                     std::string_view title, const host::Date& today, LineSink& channel) {
  using enum LineMark;
  const SheetLayouts& layouts = sheetLayouts();
  enterStep(2170);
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
    line.putText(values.lockedOut, endsLine);
  }
  enterStep(2220);
  {
    TemplateFormatter line(channel, layouts.pwordLine);
    line.putText(pwordMask, more);
    line.putText(record.dob, more);
    line.putText(values.deleted, endsLine);
  }
  enterStep(2230);
  {
    TemplateFormatter line(channel, layouts.phoneLine);
    line.putText(record.phone, more);
    line.putNumber(record.security, endsLine);
  }
  enterStep(2240);
  TemplateFormatter(channel, layouts.expertLine).putText(values.expertMode, endsLine);
  enterStep(2250);
  {
    TemplateFormatter line(channel, layouts.firstCallLine);
    line.putText(record.firstCall, more);
    line.putText(values.chatStatus, endsLine);
  }
  enterStep(2260);
  {
    TemplateFormatter line(channel, layouts.lastCallLine);
    line.putText(record.lastCall, more);
    line.putText(values.editor, endsLine);
  }
  enterStep(2270);
  {
    TemplateFormatter line(channel, layouts.fileCheckLine);
    line.putText(record.lastFileCheck, more);
    line.putText(values.checkMsgs, endsLine);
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
    line.putText(values.logonScreen, more);
    line.putText(values.archiverMark[0], more);
    line.putNumber(record.filesDlToday, endsLine);
  }
  enterStep(2340);
  {
    TemplateFormatter line(channel, layouts.goodbyeLine);
    line.putText(values.goodbyeScreen, more);
    line.putText(values.archiverMark[1], more);
    line.putNumber(record.kDlTotal, endsLine);
  }
  enterStep(2350);
  {
    TemplateFormatter line(channel, layouts.bulletinsLine);
    line.putText(values.bulletins, more);
    line.putText(values.archiverMark[2], more);
    // Kilobytes: the byte count back as a 32-bit integer, divided with the
    // quotient truncated toward zero.
    const std::int32_t kDlToday = toInt32(record.bytesDlToday) / 1024;
    line.putInt32(kDlToday, endsLine);
  }
  enterStep(2360);
  {
    TemplateFormatter line(channel, layouts.newFilesLine);
    line.putText(values.newFiles, more);
    line.putText(values.archiverMark[3], more);
    line.putNumber(record.lastFileArea, endsLine);
  }
  enterStep(2370);
  {
    TemplateFormatter line(channel, layouts.newsletterLine);
    line.putText(values.newsletter, more);
    line.putText(values.archiverMark[4], more);
    line.putNumber(record.lastMesgArea, endsLine);
  }
  enterStep(2380);
  {
    TemplateFormatter line(channel, layouts.netStatusLine);
    line.putText(values.netStatus, more);
    line.putNumber(record.messagesPosted, endsLine);
  }

  enterStep(2390);
  printText(channel, bottomBorder, endsLine);
}

// The compiled lines for the title, made once and again only for another title.
const CompiledSheet& compiledSheet(std::string_view title) {
  static std::optional<CompiledSheet> compiled;
  if (!compiled || compiled->title() != title) compiled.emplace(title);
  return *compiled;
}

}  // namespace

void printRecordSheet(const UserRecord& record, float recordNumber, float userCount, std::string_view title,
                      LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  if (LaidOutSink* laidOut = channel.laidOut()) {
    host::Date today{};
    if (!compiledSheet(title).write(record, values, recordNumber, userCount, clock, today, *laidOut)) {
      // A value the compiled lines do not lay out: the formatter writes the
      // sheet, with the date the compiled lines read at step 2170.
      writeSheetLines(record, values, recordNumber, userCount, title, today, channel);
    }
  } else {
    enterStep(2170);
    writeSheetLines(record, values, recordNumber, userCount, title, clock.today(), channel);
  }
  enterStep(2990);
}

void printRecordSheetByTemplates(const UserRecord& record, float recordNumber, float userCount,
                                 std::string_view title, LineSink& channel, host::Clock& clock) {
  SheetValues values;
  prepareSheetValues(record, values);
  enterStep(2170);
  const host::Date today = clock.today();
  writeSheetLines(record, values, recordNumber, userCount, title, today, channel);
  enterStep(2990);
}

}  // namespace kestrane
