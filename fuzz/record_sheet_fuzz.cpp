// Fuzzes the decoding of one USERS.DAT record and its record sheet.
//
// Input: 256 record bytes, then 4 bytes for the user count, 4 for the record
// number and 3 for the date (missing bytes count as 0). The record loop holds
// the count and the number as whole single-precision values: a USERS.DAT
// below 2^31 bytes has at most 8388607 records, so the count is taken as
// 1..8388607 and the record number as 1..count.
//
// Every run must end in a complete sheet of 23 lines or in a Failure whose
// code and step label are those of the sheet's failures (5 or 6 at a flag or
// archiver step, 5 at the protocol step 2280, 6 at the K D/L Today step 2350):
// the one the record's first bad field calls for, with the channel holding
// what the sheet wrote before that step. The password never shows: its slot
// is fifteen asterisks, and the output is the same byte for byte whatever the
// record's password bytes hold.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/program_title.h"
#include "boarddata/user_record.h"
#include "console/line_sink.h"
#include "host/clock.h"
#include "sheet/record_sheet.h"

namespace {

using kestrane::base::Failure;

constexpr std::size_t pwordOffset = 31;
constexpr std::size_t pwordWidth = 16;
constexpr float largestUserCount = 8388607.0f;  // (2^31 - 1) / 256 whole records
constexpr std::size_t sheetLines = 23;
constexpr std::string_view pwordMask = "***************";

void require(bool condition) {
  if (!condition) std::abort();
}

// A channel without a line width, like KESTRANE.TXT: keeps every byte, a
// line end as CR LF, and where each line end stands (a text of the record
// may hold CR LF itself, so the bytes alone do not tell the lines apart).
class RecordingChannel : public kestrane::console::LineSink {
 public:
  std::string bytes;
  std::vector<std::size_t> lineEnds;  // offset of each line end's CR

  void writeBytes(std::span<const std::uint8_t> data) override {
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
  }
  void writeLineEnd() override {
    lineEnds.push_back(bytes.size());
    bytes += "\r\n";
  }
  int lineWidth() const override { return 0; }
  int column() const override { return 1; }
};

class InputClock : public kestrane::host::Clock {
 public:
  explicit InputClock(kestrane::host::Date date) : date_(date) {}
  kestrane::host::Date today() override { return date_; }

 private:
  kestrane::host::Date date_;
};

struct Outcome {
  kestrane::boarddata::UserRecord record;
  std::string output;
  std::vector<std::size_t> lineEnds;
  std::optional<Failure> failure;
};

std::uint32_t littleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Text fields: offset and width in the record, and the decoded text.
void checkText(const std::array<std::uint8_t, kestrane::boarddata::userRecordLength>& raw, std::size_t offset,
               std::size_t width, const std::string& text) {
  require(text.size() <= width);
  require(std::memcmp(text.data(), raw.data() + offset, text.size()) == 0);
  if (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    require(last >= 0x21 && last <= 0x7E);
  }
  for (std::size_t i = offset + text.size(); i < offset + width; ++i) {
    require(raw[i] < 0x21 || raw[i] > 0x7E);
  }
}

// A 16-bit field decodes to its exact value.
void checkInt16(const std::array<std::uint8_t, kestrane::boarddata::userRecordLength>& raw, std::size_t offset,
                float value) {
  const auto expected = static_cast<std::int16_t>(raw[offset] | (raw[offset + 1] << 8));
  require(value == static_cast<float>(expected));
}

void checkDecoding(const std::array<std::uint8_t, kestrane::boarddata::userRecordLength>& raw,
                   const kestrane::boarddata::UserRecord& r) {
  checkText(raw, 0, 31, r.name);
  checkText(raw, 31, 16, r.pword);
  checkText(raw, 47, 31, r.city);
  checkText(raw, 78, 13, r.phone);
  checkText(raw, 91, 9, r.dob);
  checkText(raw, 100, 9, r.firstCall);
  checkText(raw, 109, 15, r.lastCall);
  checkText(raw, 124, 9, r.lastFileCheck);
  checkText(raw, 191, 9, r.subscriberTill);
  checkText(raw, 200, 31, r.alias);
  checkInt16(raw, 133, r.security);
  checkInt16(raw, 143, r.protocol);
  checkInt16(raw, 237, r.archiver);
  checkInt16(raw, 153, r.logonScreen);
  checkInt16(raw, 163, r.netStatus);
  // A 32-bit field is held to the nearest single-precision value.
  const auto bytesDlToday = static_cast<std::int32_t>(littleEndian32(raw.data() + 233));
  const double error = static_cast<double>(r.bytesDlToday) - static_cast<double>(bytesDlToday);
  require(error <= 64.0 && error >= -64.0);
}

Outcome list(const std::array<std::uint8_t, kestrane::boarddata::userRecordLength>& raw, float recordNumber,
             float userCount, kestrane::host::Date date, bool checkFields) {
  Outcome outcome;
  kestrane::boarddata::UserRecord& record = outcome.record;
  kestrane::boarddata::decodeUserRecord(std::span<const std::uint8_t, kestrane::boarddata::userRecordLength>(raw),
                                        record);
  if (checkFields) checkDecoding(raw, record);

  RecordingChannel channel;
  InputClock clock(date);
  try {
    static kestrane::sheet::CompiledSheet sheet(kestrane::base::programTitle);
    kestrane::sheet::printRecordSheet(record, recordNumber, userCount, sheet, channel, clock);
    require(kestrane::base::currentStep() == 2990);
  } catch (const Failure& failure) {
    outcome.failure = failure;
  }
  outcome.output = std::move(channel.bytes);
  outcome.lineEnds = channel.lineEnds;
  return outcome;
}

// The failure the sheet must end in for a record, if any: the first failing
// step in the order of the steps.
std::optional<Failure> expectedFailure(const kestrane::boarddata::UserRecord& r) {
  using kestrane::base::error::illegalFunctionCall;
  using kestrane::base::error::overflow;
  const std::array<std::pair<kestrane::base::StepLabel, float>, 6> flags = {{{2060, r.logonScreen},
                                                                             {2070, r.goodbyeScreen},
                                                                             {2080, r.bulletins},
                                                                             {2090, r.newFiles},
                                                                             {2100, r.newsletter},
                                                                             {2110, r.netStatus}}};
  for (const auto& [step, flag] : flags) {
    if (flag < 0) return Failure{illegalFunctionCall, step};
    if (flag >= 32767) return Failure{overflow, step};  // flag + 1 does not fit 16 bits
  }
  if (r.archiver >= 32767) return Failure{overflow, 2130};
  if (r.archiver < 0 || r.archiver > 4) return Failure{illegalFunctionCall, 2130};
  if (r.protocol < 0 || r.protocol > 255) return Failure{illegalFunctionCall, 2280};
  if (r.bytesDlToday >= 2147483648.0f) return Failure{overflow, 2350};
  return std::nullopt;
}

// The code and label of a failure the sheet may raise, and the number of
// whole lines it has written by then (the failing line's columns 1-63 follow
// them for the steps that fail in the middle of a line).
void checkFailure(const Failure& failure, const Outcome& outcome) {
  const bool flagStep = failure.label >= 2060 && failure.label <= 2110 && failure.label % 10 == 0;
  const bool preparation = flagStep || failure.label == 2130;
  if (preparation) {
    require(failure.code == kestrane::base::error::illegalFunctionCall ||
            failure.code == kestrane::base::error::overflow);
    require(outcome.output.empty());
    return;
  }
  std::size_t linesBefore = 0;
  if (failure.label == 2280 && failure.code == kestrane::base::error::illegalFunctionCall) {
    linesBefore = 11;  // heading, top border and the lines of steps 2190 to 2270
  } else if (failure.label == 2350 && failure.code == kestrane::base::error::overflow) {
    linesBefore = 18;  // heading, top border and the lines of steps 2190 to 2340
  } else {
    std::abort();  // no other failure belongs to the sheet
  }
  require(outcome.lineEnds.size() == linesBefore);
  require(outcome.output.size() - (outcome.lineEnds.back() + 2) == 63);
}

// Line `index` (from 0) of the output, without its line end; the line must
// be complete.
std::string_view line(const Outcome& outcome, std::size_t index) {
  const std::size_t start = index == 0 ? 0 : outcome.lineEnds[index - 1] + 2;
  return std::string_view(outcome.output).substr(start, outcome.lineEnds[index] - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kestrane::boarddata::userRecordLength + 11> input{};
  std::memcpy(input.data(), data, std::min(size, input.size()));

  std::array<std::uint8_t, kestrane::boarddata::userRecordLength> raw;
  std::memcpy(raw.data(), input.data(), raw.size());
  const std::uint8_t* extra = input.data() + kestrane::boarddata::userRecordLength;
  const float userCount =
      static_cast<float>(1 + littleEndian32(extra) % static_cast<std::uint32_t>(largestUserCount));
  const float recordNumber =
      static_cast<float>(1 + littleEndian32(extra + 4) % static_cast<std::uint32_t>(userCount));
  const kestrane::host::Date date{1980 + extra[8] % 120, 1 + extra[9] % 12, 1 + extra[10] % 31};

  const Outcome outcome = list(raw, recordNumber, userCount, date, true);
  const std::optional<Failure> expected = expectedFailure(outcome.record);
  require(expected.has_value() == outcome.failure.has_value());
  if (expected) require(expected->code == outcome.failure->code && expected->label == outcome.failure->label);
  if (outcome.failure) {
    checkFailure(*outcome.failure, outcome);
  } else {
    require(outcome.lineEnds.size() == sheetLines);
    require(outcome.lineEnds.back() + 2 == outcome.output.size());
    require(line(outcome, 0).size() == 33);  // five blanks, the title, five blanks, the date
    const std::string_view bottom = line(outcome, sheetLines - 1);
    require(bottom.size() == 75 && bottom.substr(0, 5) == "    \xC0" && bottom.back() == '\xD9');
  }

  // The Pword line (the sixth) shows the mask in columns 14-28.
  if (outcome.lineEnds.size() > 5) {
    const std::string_view pwordLine = line(outcome, 5);
    require(pwordLine.size() == 75 && pwordLine.substr(13, 15) == pwordMask);
  }

  // The same record with another password: the same output and outcome.
  std::array<std::uint8_t, kestrane::boarddata::userRecordLength> otherPassword = raw;
  std::fill_n(otherPassword.begin() + pwordOffset, pwordWidth, std::uint8_t{0});
  const Outcome reference = list(otherPassword, recordNumber, userCount, date, false);
  require(reference.output == outcome.output);
  require(reference.failure.has_value() == outcome.failure.has_value());
  if (outcome.failure) {
    require(reference.failure->code == outcome.failure->code && reference.failure->label == outcome.failure->label);
  }

  // A password that shows nowhere in the sheet of the same record without it
  // does not show in the sheet with it either.
  std::string_view pword(reinterpret_cast<const char*>(raw.data() + pwordOffset), pwordWidth);
  pword = kestrane::boarddata::trimText(pword);
  if (pword.size() >= 4 && reference.output.find(pword) == std::string::npos) {
    require(outcome.output.find(pword) == std::string::npos);
  }
  return 0;
}
