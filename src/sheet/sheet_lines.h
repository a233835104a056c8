#pragma once
// The record sheet, described once: its 23 lines in the order they are
// written, each with the step label it is written under and its fixed text,
// and for every slot of a template line the value that fills it and the form
// in which the value goes in. The slots' places, kinds and widths are those
// of the templates (template_grammar.h).
//
// A sheet is written by one walk of this table (sheet_walk.h), which fills
// each slot from a source of values (a decoded record, or the record's
// bytes) and hands it to a writer: the template formatter, line by line and
// piece by piece, or the lines compiled from this table when the program is
// built, laid out in the text file's block. A label, a template or a slot's
// value is changed here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "boarddata/user_record.h"
#include "sheet/sheet_values.h"
#include "sheet/template_grammar.h"

namespace kestrane::sheet {

// The record loop's numbers a sheet shows: the record number and the count.
struct ListingNumbers {
  float recordNumber;
  float userCount;
};

// Where a slot's value comes from: a text or number field of the record, a
// text made at steps 2000 to 2160, an archiver mark, the record number or the
// user count, or a fixed text.
struct SlotValue {
  enum class Source : std::uint8_t { recordText, recordNumber, preparedText, archiverMark, listingNumber, fixedText };

  constexpr SlotValue() = default;  // the empty fixed text
  constexpr SlotValue(std::string boarddata::UserRecord::*field) : source(Source::recordText), recordText(field) {}
  constexpr SlotValue(float boarddata::UserRecord::*field) : source(Source::recordNumber), recordNumber(field) {}
  constexpr SlotValue(std::string_view SheetValues::*text) : source(Source::preparedText), preparedText(text) {}
  constexpr SlotValue(float ListingNumbers::*number) : source(Source::listingNumber), listingNumber(number) {}
  constexpr SlotValue(std::string_view text) : source(Source::fixedText), fixedText(text) {}
  static constexpr SlotValue archiverMark(std::uint8_t mark) {
    SlotValue value(std::string_view{});
    value.source = Source::archiverMark;
    value.mark = mark;
    return value;
  }

  Source source = Source::fixedText;
  std::string boarddata::UserRecord::*recordText = nullptr;
  float boarddata::UserRecord::*recordNumber = nullptr;
  std::string_view SheetValues::*preparedText = nullptr;
  float ListingNumbers::*listingNumber = nullptr;
  std::uint8_t mark = 0;  // archiver mark 1 to 5
  std::string_view fixedText;
};

// How a value goes into its slot.
enum class Form : std::uint8_t {
  text,    // a text item, in a text or initial slot
  number,  // a number item, in a number slot
  // A held code as the one-byte text of that byte, in a text slot: converted
  // to a 16-bit integer when the slot is reached, and a failure with code 5
  // unless it is 0 to 255.
  byteOfCode,
  // A held byte count as a 32-bit integer item of kilobytes, in a number slot:
  // converted to a 32-bit integer when the slot is reached (a failure with
  // code 6 where it does not fit) and divided by 1024, truncated toward zero.
  kilobytes,
};

struct SlotFill {
  Form form = Form::text;
  SlotValue value;
};

constexpr SlotFill text(SlotValue value) { return {Form::text, value}; }
constexpr SlotFill number(SlotValue value) { return {Form::number, value}; }
constexpr SlotFill byteOfCode(SlotValue value) { return {Form::byteOfCode, value}; }
constexpr SlotFill kilobytes(SlotValue value) { return {Form::kilobytes, value}; }
constexpr SlotFill archiverMark(std::uint8_t mark) { return text(SlotValue::archiverMark(mark)); }

inline constexpr std::size_t maxSlotsInALine = 3;

struct SheetLine {
  enum class Kind : std::uint8_t {
    heading,   // five blanks, the title, five blanks, the date (plain printing)
    plain,     // the fixed text (plain printing)
    templated  // the template and its slots (the template formatter)
  };

  // A template line and the fills of its slots, from left to right.
  constexpr SheetLine(std::uint16_t stepLabel, std::string_view templateText, std::initializer_list<SlotFill> slots)
      : label(stepLabel), kind(Kind::templated), text(templateText) {
    if (slots.size() > maxSlotsInALine) throw "too many slots in a sheet line";
    for (const SlotFill& fill : slots) fills[fillCount++] = fill;
  }
  constexpr SheetLine(std::uint16_t stepLabel, Kind lineKind, std::string_view lineText = {})
      : label(stepLabel), kind(lineKind), text(lineText) {}

  std::uint16_t label;
  Kind kind;
  std::string_view text;
  std::array<SlotFill, maxSlotsInALine> fills{};
  std::size_t fillCount = 0;
};

// The frame uses the single-line box characters of code page 437 (0xDA top
// left, 0xC4 rule, 0xC2 and 0xC1 panel joins, 0xBF top right, 0xB3 vertical,
// 0xC3 and 0xB4 divider ends, 0xC0 bottom left, 0xD9 bottom right).
#define KESTRANE_RULE29                                                                                          \
  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" \
  "\xC4\xC4"
#define KESTRANE_RULE39 KESTRANE_RULE29 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"

// The password never reaches any output; its slot always shows this mask.
inline constexpr std::string_view pwordMask = "***************";

inline constexpr SheetLine sheetLines[] = {
    {2170, SheetLine::Kind::heading},
    {2180, SheetLine::Kind::plain, "    \xDA" KESTRANE_RULE39 "\xC2" KESTRANE_RULE29 "\xBF"},
    {2190,
     "    \xB3  Name: \\                            \\ \xB3    Record ##### of #####    \xB3",
     {text(&boarddata::UserRecord::name), number(&ListingNumbers::recordNumber), number(&ListingNumbers::userCount)}},
    {2200,
     "    \xB3 Alias: \\                            \\ \xC3" KESTRANE_RULE29 "\xB4",
     {text(&boarddata::UserRecord::alias)}},
    {2210,
     "    \xB3  City: \\                            \\ \xB3      Locked Out: \\ \\        \xB3",
     {text(&boarddata::UserRecord::city), text(&SheetValues::lockedOut)}},
    {2220,
     "    \xB3 Pword: \\             \\ DOB:  \\      \\ \xB3         Deleted: \\ \\        \xB3",
     {text(pwordMask), text(&boarddata::UserRecord::dob), text(&SheetValues::deleted)}},
    {2230,
     "    \xB3 Phone: \\          \\   Security: ##### \xC3" KESTRANE_RULE29 "\xB4",
     {text(&boarddata::UserRecord::phone), number(&boarddata::UserRecord::security)}},
    {2240, "    \xC3" KESTRANE_RULE39 "\xB4     Expert Mode: \\      \\   \xB3", {text(&SheetValues::expertMode)}},
    {2250,
     "    \xB3      First Call: \\      \\             \xB3     Chat Status: \\        \\ \xB3",
     {text(&boarddata::UserRecord::firstCall), text(&SheetValues::chatStatus)}},
    {2260,
     "    \xB3       Last Call: \\            \\       \xB3          Editor: \\  \\       \xB3",
     {text(&boarddata::UserRecord::lastCall), text(&SheetValues::editor)}},
    {2270,
     "    \xB3 Last File Check: \\      \\             \xB3      Check Msgs: \\ \\        \xB3",
     {text(&boarddata::UserRecord::lastFileCheck), text(&SheetValues::checkMsgs)}},
    {2280,
     "    \xB3 Subscriber Till: \\      \\             \xB3        Protocol: \\\\         \xB3",
     {text(&boarddata::UserRecord::subscriberTill), byteOfCode(&boarddata::UserRecord::protocol)}},
    {2290,
     "    \xB3 Time Left Today: ##### minutes        \xC3" KESTRANE_RULE29 "\xB4",
     {number(&boarddata::UserRecord::timeLeftToday)}},
    {2300,
     "    \xB3 Num Calls Total: #####                \xB3 Files U/L Total: ########## \xB3",
     {number(&boarddata::UserRecord::numCallsTotal), number(&boarddata::UserRecord::filesUlTotal)}},
    {2310,
     "    \xB3 Num Calls Today: #####                \xB3     K U/L Total: ########## \xB3",
     {number(&boarddata::UserRecord::numCallsToday), number(&boarddata::UserRecord::kUlTotal)}},
    {2320,
     "    \xC3" KESTRANE_RULE39 "\xB4 Files D/L Total: ########## \xB3",
     {number(&boarddata::UserRecord::filesDlTotal)}},
    {2330,
     "    \xB3 Vandrel [!] Logon Screen      [!] ZIP \xB3 Files D/L Today: ########## \xB3",
     {text(&SheetValues::logonScreen), archiverMark(1), number(&boarddata::UserRecord::filesDlToday)}},
    {2340,
     "    \xB3         [!] Goodbye Screen    [!] LHA \xB3     K D/L Total: ########## \xB3",
     {text(&SheetValues::goodbyeScreen), archiverMark(2), number(&boarddata::UserRecord::kDlTotal)}},
    {2350,
     "    \xB3         [!] Bulletins         [!] ARJ \xB3     K D/L Today: ########## \xB3",
     {text(&SheetValues::bulletins), archiverMark(3), kilobytes(&boarddata::UserRecord::bytesDlToday)}},
    {2360,
     "    \xB3         [!] New Files         [!] ARC \xB3  Last File Area:      ##### \xB3",
     {text(&SheetValues::newFiles), archiverMark(4), number(&boarddata::UserRecord::lastFileArea)}},
    {2370,
     "    \xB3         [!] Newsletter        [!] PAK \xB3  Last Mesg Area:      ##### \xB3",
     {text(&SheetValues::newsletter), archiverMark(5), number(&boarddata::UserRecord::lastMesgArea)}},
    {2380,
     "    \xB3         [!] Net Status                \xB3 Messages posted: ########## \xB3",
     {text(&SheetValues::netStatus), number(&boarddata::UserRecord::messagesPosted)}},
    {2390, SheetLine::Kind::plain, "    \xC0" KESTRANE_RULE39 "\xC1" KESTRANE_RULE29 "\xD9"},
};

#undef KESTRANE_RULE39
#undef KESTRANE_RULE29

inline constexpr std::size_t sheetLineCount = std::size(sheetLines);
// The heading's step, at which the date is read.
inline constexpr std::uint16_t headingStep = sheetLines[0].label;
inline constexpr std::size_t sheetWidth = 75;

// The fill of slot S of line L.
template <std::size_t L, std::size_t S>
inline constexpr SlotFill slotFill = sheetLines[L].fills[S];

// What holds of the table whatever it says: 23 lines, the heading first,
// labels rising, every other line 75 bytes long and ending in a frame byte
// (which the template formatter always writes), and every slot filled by a
// value of the kind it takes, one value for each slot.
namespace check {

constexpr bool fillsMatchSlots(const SheetLine& line) {
  std::size_t fill = 0;
  for (std::size_t i = 0; i < line.text.size(); i = slotAt(line.text, i).end) {
    const FoundSlot slot = slotAt(line.text, i);
    if (!slot.found()) continue;
    if (slot.kind == FoundSlot::Kind::tooWide) return false;
    if (line.kind != SheetLine::Kind::templated || fill == line.fillCount) return false;
    const SlotFill& f = line.fills[fill++];
    const bool numberItem = f.form == Form::number || f.form == Form::kilobytes;
    const bool numberValue = f.form != Form::text;
    const bool numberSource =
        f.value.source == SlotValue::Source::recordNumber || f.value.source == SlotValue::Source::listingNumber;
    if (numberItem != (slot.kind == FoundSlot::Kind::number) || numberValue != numberSource) return false;
  }
  return fill == line.fillCount;
}

constexpr bool endsInFrame(std::string_view t) {
  const char last = t.back();
  return last == '\xB3' || last == '\xB4' || last == '\xBF' || last == '\xD9';
}

constexpr bool tableHolds() {
  if (sheetLineCount != 23 || sheetLines[0].kind != SheetLine::Kind::heading) return false;
  for (std::size_t l = 1; l < sheetLineCount; ++l) {
    const SheetLine& line = sheetLines[l];
    if (line.kind == SheetLine::Kind::heading || line.label <= sheetLines[l - 1].label) return false;
    if (line.text.size() != sheetWidth || !endsInFrame(line.text) || !fillsMatchSlots(line)) return false;
  }
  return true;
}

static_assert(tableHolds());

}  // namespace check

}  // namespace kestrane::sheet
