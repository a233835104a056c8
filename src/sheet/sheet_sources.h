#pragma once
// Where the walk of the sheet's table (sheet_walk.h) takes the values of its
// slots from. Both sources answer the same questions: the text of a text
// slot (a Checked one, with the code of the failure that making it may
// meet, where it can fail) and the held value of a number slot. The rules that turn held values into texts are those of
// sheet_rules.h, whichever source asks them.
//
//   - DecodedSource: a decoded record, with the texts of steps 2000 to 2160
//     made beforehand, at their steps (prepareSheetValues);
//   - RecordBytesSource: the record's bytes as USERS.DAT holds them, each
//     value decoded as decoding would decode it when its slot is reached.
//     A value that would fail at one of the sheet's steps answers with its
//     code, and the writer then leaves the record to the decoded way, which
//     meets that failure at its own step.

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "base/checked.h"
#include "boarddata/user_record.h"
#include "sheet/sheet_lines.h"
#include "sheet/sheet_rules.h"
#include "sheet/sheet_values.h"

namespace kestrane::sheet {

class DecodedSource {
 public:
  DecodedSource(const boarddata::UserRecord& record, const SheetValues& values, ListingNumbers listing)
      : record_(record), values_(values), listing_(listing) {}

  template <std::size_t L, std::size_t S>
  auto text() const {
    constexpr SlotValue value = slotFill<L, S>.value;
    using Source = SlotValue::Source;
    if constexpr (value.source == Source::recordText) {
      return std::string_view(record_.*value.recordText);
    } else if constexpr (value.source == Source::preparedText) {
      return values_.*value.preparedText;
    } else if constexpr (value.source == Source::archiverMark) {
      return values_.archiverMark[value.mark - 1];
    } else {
      static_assert(value.source == Source::fixedText);
      return value.fixedText;
    }
  }

  template <std::size_t L, std::size_t S>
  float number() const {
    constexpr SlotValue value = slotFill<L, S>.value;
    if constexpr (value.source == SlotValue::Source::listingNumber) {
      return listing_.*value.listingNumber;
    } else {
      static_assert(value.source == SlotValue::Source::recordNumber);
      return record_.*value.recordNumber;
    }
  }

 private:
  const boarddata::UserRecord& record_;
  const SheetValues& values_;
  ListingNumbers listing_;
};

namespace detail {

// The code text or flag mark of steps 2000 to 2110 that makes a text of
// SheetValues: its index in codedTexts, or in flagMarks, or the table's size.
constexpr std::size_t codedTextIndex(std::string_view SheetValues::*text) {
  std::size_t i = 0;
  while (i < std::size(codedTexts) && codedTexts[i].text != text) ++i;
  return i;
}

constexpr std::size_t flagMarkIndex(std::string_view SheetValues::*mark) {
  std::size_t i = 0;
  while (i < std::size(flagMarks) && flagMarks[i].mark != mark) ++i;
  return i;
}

}  // namespace detail

class RecordBytesSource {
 public:
  RecordBytesSource(std::span<const std::uint8_t, boarddata::userRecordLength> bytes, ListingNumbers listing)
      : bytes_(bytes), listing_(listing), archiver_(archiverPosition(held<&boarddata::UserRecord::archiver>())) {}

  template <std::size_t L, std::size_t S>
  auto text() const {
    constexpr SlotValue value = slotFill<L, S>.value;
    using Source = SlotValue::Source;
    if constexpr (value.source == Source::recordText) {
      constexpr boarddata::TextField field = boarddata::textFieldOf(value.recordText);
      return boarddata::trimField(bytes_, field);
    } else if constexpr (value.source == Source::preparedText &&
                         detail::codedTextIndex(value.preparedText) < std::size(codedTexts)) {
      constexpr CodedText coded = codedTexts[detail::codedTextIndex(value.preparedText)];
      const std::size_t index = codeIndex(held<coded.code>());
      return CodeChoice{index, coded.table.text(index)};
    } else if constexpr (value.source == Source::preparedText) {
      constexpr std::size_t flag = detail::flagMarkIndex(value.preparedText);
      static_assert(flag < std::size(flagMarks), "a text of steps 2000 to 2160 the record's bytes do not make");
      return flagMark(held<flagMarks[flag].flag>());
    } else if constexpr (value.source == Source::archiverMark) {
      if (!archiver_.ok()) return base::Checked<std::string_view>{{}, archiver_.code};
      return base::Checked<std::string_view>{archiverMarkAt(archiver_.value, value.mark)};
    } else {
      static_assert(value.source == Source::fixedText);
      return value.fixedText;
    }
  }

  // The record number and the count as the loop holds them; a field's held
  // value as a whole number.
  template <std::size_t L, std::size_t S>
  auto number() const {
    constexpr SlotValue value = slotFill<L, S>.value;
    if constexpr (value.source == SlotValue::Source::listingNumber) {
      return listing_.*value.listingNumber;
    } else {
      static_assert(value.source == SlotValue::Source::recordNumber);
      return held<value.recordNumber>();
    }
  }

 private:
  // The held value of a number field, as decoding holds it.
  template <float boarddata::UserRecord::*Field>
  HeldWhole held() const {
    constexpr boarddata::NumberField field = boarddata::numberFieldOf(Field);
    return {boarddata::heldWholeNumber(bytes_, field)};
  }

  std::span<const std::uint8_t, boarddata::userRecordLength> bytes_;
  ListingNumbers listing_;
  // The archiver's position, for the five marks made from it.
  base::Checked<int> archiver_;
};

}  // namespace kestrane::sheet
