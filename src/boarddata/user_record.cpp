#include "boarddata/user_record.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/failure.h"
#include "base/short_copy.h"
#include "base/single_precision.h"

namespace kestrane::boarddata {

namespace {

using RecordBytes = std::span<const std::uint8_t, userRecordLength>;

// A text field: copied out of the record and cut by the trim steps.
void decodeText(RecordBytes bytes, base::StepLabel step, std::size_t offset, std::size_t width, std::string& field) {
  base::enterStep(step);
  std::string_view raw(reinterpret_cast<const char*>(bytes.data() + offset), width);
  base::enterStep(200);  // the trim steps
  const std::string_view kept = trimText(raw);
  // The string keeps its storage from record to record: its length is set
  // and the bytes (at most 31) copied in, with none of assign's checks for a
  // source inside the string itself.
  field.resize(kept.size());
  base::copyShort(field.data(), kept.data(), kept.size());
}

void decodeNumber(RecordBytes bytes, const NumberField& f, float& field) {
  base::enterStep(f.step);
  field = heldNumber(bytes, f);
}

}  // namespace

namespace {

template <std::size_t... T, std::size_t... N>
void decodeFields(RecordBytes bytes, UserRecord& r, DecodedFields fields, std::index_sequence<T...>,
                  std::index_sequence<N...>) {
  // No field's decoding can fail, so their order shows nowhere: the texts,
  // then the numbers, which end with the last step, 1450.
  auto text = [&](const TextField& f) {
    if (fields == DecodedFields::shownOnSheet && f.field == &UserRecord::pword) return;
    decodeText(bytes, f.step, f.offset, f.width, r.*f.field);
  };
  (text(textFields[T]), ...);
  (decodeNumber(bytes, numberFields[N], r.*numberFields[N].field), ...);
}

}  // namespace

void decodeUserRecord(RecordBytes bytes, UserRecord& r, DecodedFields fields) {
  decodeFields(bytes, r, fields, std::make_index_sequence<std::size(textFields)>(),
               std::make_index_sequence<std::size(numberFields)>());
}

}  // namespace kestrane::boarddata
