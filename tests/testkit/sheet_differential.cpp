/*
 * Runs one listing case of record sheets through an output channel onto a fake file system, and
 * turns what happens into lines of text that two runs can be compared by. runSheetCase is the
 * single driver: it opens the channel, arms the disk faults, writes the sheets, plays the trap for
 * a failure and closes the channel. A wrapper around the file system adds the calls to the same
 * event list that the driver adds sheet ends, waits and failures to, so their order is kept across
 * both. compareSheetWays demands equal events and files, while compareWriteBehind demands only
 * equal outcomes and files, because the grouping of writes may differ there.
 */
#include "testkit/sheet_differential.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/failure.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "sheet/record_sheet.h"
#include "testkit/fakes.h"
#include "testkit/file_fault_names.h"

namespace kestrane::testkit {

namespace {

// The fake file, the channel's target, the faults and the final reading all go by this one path,
// which lies in the working directory runSheetCase sets.
const std::string filePath = "/home/sysop/KESTRANE.TXT";

std::string labelText() { return "@" + std::to_string(base::currentStep()); }

// The fake file system, with every call that changes the file written to the
// trace under the step label current at the call.
class TracingFileSystem : public host::FileSystem {
 public:
  // Both arguments are kept as references, so the fake files and the event list must outlive this
  // object.
  TracingFileSystem(FakeFileSystem& files, std::vector<std::string>& events) : files_(files), events_(events) {}

  // The questions and reads passed straight on leave no event, so two runs that differ only in
  // these count as equal.
  std::optional<std::vector<std::string>> workingDirectory() override { return files_.workingDirectory(); }
  host::FileFault lookUp(const std::string& path, host::EntryKind& kind) override { return files_.lookUp(path, kind); }
  host::FileFault listDirectory(const std::string& path, std::vector<std::string>& names) override {
    return files_.listDirectory(path, names);
  }
  host::FileFault open(const std::string& path, host::Access access, host::FileHandle& handle) override {
    const host::FileFault fault = files_.open(path, access, handle);
    events_.push_back("open " + path + " " + host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault create(const std::string& path) override {
    const host::FileFault fault = files_.create(path);
    events_.push_back("create " + path + " " + host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault openOutput(const std::string& path, bool create, host::FileHandle& handle, bool& regular) override {
    const host::FileFault fault = files_.openOutput(path, create, handle, regular);
    events_.push_back((create ? "create and open " : "open ") + path + " " + host::nameOf(fault) + labelText());
    return fault;
  }
  bool sameFile(host::FileHandle a, host::FileHandle b) override { return files_.sameFile(a, b); }
  bool isOrdinaryFile(host::FileHandle handle) override { return files_.isOrdinaryFile(handle); }
  host::FileFault size(host::FileHandle handle, std::uint64_t& bytes) override { return files_.size(handle, bytes); }
  host::FileFault readAt(host::FileHandle handle, std::uint64_t position, std::span<std::uint8_t> buffer,
                         std::size_t& got) override {
    return files_.readAt(handle, position, buffer, got);
  }
  host::FileFault write(host::FileHandle handle, std::span<const std::uint8_t> bytes, std::size_t& written) override {
    const host::FileFault fault = files_.write(handle, bytes, written);
    // Both the size asked for and the size taken are recorded, so a write cut short shows: 512
    // bytes of which 100 fit begin "write 512 took 100".
    events_.push_back("write " + std::to_string(bytes.size()) + " took " + std::to_string(written) + " fault " +
                      host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault writeStream(host::FileHandle handle, std::span<const std::uint8_t> bytes,
                              std::size_t& written) override {
    const host::FileFault fault = files_.writeStream(handle, bytes, written);
    events_.push_back("write to stream " + std::to_string(bytes.size()) + " took " + std::to_string(written) +
                      " fault " + host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault truncate(host::FileHandle handle) override {
    const host::FileFault fault = files_.truncate(handle);
    events_.push_back("truncate fault " + host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault close(host::FileHandle handle) override {
    // Recorded before the call and without its answer; a close that fails shows in the trace only
    // through a failure the channel raises.
    events_.push_back("close" + labelText());
    return files_.close(handle);
  }

 private:
  FakeFileSystem& files_;
  std::vector<std::string>& events_;
};

std::string failureText(const base::Failure& failure) {
  return "failure " + std::to_string(failure.code) + " at " + std::to_string(failure.label);
}

// A short name for the file's contents.
std::string fileText(const std::optional<std::string>& contents) {
  if (!contents) return "<no file>";
  // A missing file and an empty one stay distinct: the empty one gives "0 bytes
  // #14695981039346656037", the start value untouched by the loop.
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  // The cast keeps a byte above 127 from being sign-extended where char is signed, which would
  // flip the upper bits of the hash too.
  for (char byte : *contents) hash = (hash ^ static_cast<std::uint8_t>(byte)) * 1099511628211u;
  return std::to_string(contents->size()) + " bytes #" + std::to_string(hash);
}

// Where two lists of events part, or empty.
std::string parting(const std::vector<std::string>& a, const std::vector<std::string>& b, const std::string& aName,
                    const std::string& bName) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i])
      return "event " + std::to_string(i) + ": " + aName + " \"" + a[i] + "\", " + bName + " \"" + b[i] + "\"";
  }
  if (a.size() != b.size()) {
    // Everything up to the shorter length is equal here, so index `common` is the first extra
    // event of the longer list: with 5 and 7 events it is event 5 of the second.
    const bool aLonger = a.size() > b.size();
    return (aLonger ? aName : bName) + " goes on with \"" + (aLonger ? a : b)[common] + "\"";
  }
  return {};
}

std::string filesPart(const std::string& a, const std::string& b) {
  if (a == b) return {};
  // The form with both ends stops at the shorter file, so "abc" against "abcd" parts at byte 3,
  // with sizes 3 and 4.
  const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return "the files part at byte " + std::to_string(parted.first - a.begin()) + " (sizes " + std::to_string(a.size()) +
         " and " + std::to_string(b.size()) + ")";
}

}  // namespace

SheetTrace runSheetCase(const SheetCase& c, bool byTemplates, std::size_t writeBytes) {
  SheetTrace trace;
  FakeFileSystem files;
  files.setWorkingDirectory("/home/sysop");
  if (c.oldContents) files.addFile(filePath, *c.oldContents);
  TracingFileSystem tracing(files, trace.events);
  FakeDisplay display;
  FakeKeyboard keyboard;
  console::Console console(display, keyboard);
  FakePrinter printer;
  FixedClock clock;
  clock.date = c.date;
  console::OutputChannel channel(console, tracing, printer);
  channel.holdFullBlocksUpTo(writeBytes);
  // The trap reports a failure met at the close just as one met before it:
  // the outcome tells only their order.
  auto note = [&](const std::string& event, const std::string& seen) {
    trace.events.push_back(event);
    trace.outcome.push_back(seen);
  };

  base::enterStep(1050);
  channel.openChannel(console::ChannelTarget(filePath, !c.oldContents));
  // The faults start after the opening, which is not what is compared.
  if (c.capacity) files.setCapacity(filePath, *c.capacity);
  if (c.fault) files.failOn(filePath, c.fault->op, c.fault->fault, c.fault->after);
  if (c.writeSpot) {
    files.failWritesReaching(filePath, c.writeSpot->position, c.writeSpot->fault, c.writeSpot->storeBefore,
                             c.writeSpot->times);
  }

  try {
    // Bytes before the first sheet, written as the form-feed lines are.
    base::enterStep(1485);
    // The lead shifts where block ends fall in the sheets: after 500 bytes, a 512-byte block fills
    // 12 bytes into the first sheet.
    const std::vector<std::uint8_t> lead(c.leadBytes, std::uint8_t{'.'});
    channel.writeBytes(lead);
    float recordNumber = c.firstRecordNumber;
    // When recordBytes has entries, they alone are listed and `records` is ignored.
    const std::size_t sheets = c.recordBytes.empty() ? c.records.size() : c.recordBytes.size();
    boarddata::UserRecord decoded;
    // One compiled sheet serves the whole run, so anything it carried from one record into the
    // next would show in the comparison.
    sheet::CompiledSheet compiled(c.title);
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
      base::enterStep(1470);
      if (c.recordBytes.empty()) {
        const boarddata::UserRecord& record = c.records[sheet];
        if (byTemplates) {
          sheet::printRecordSheetByTemplates(record, recordNumber, c.userCount, c.title, channel, clock);
        } else {
          sheet::printRecordSheet(record, recordNumber, c.userCount, compiled, channel, clock);
        }
      } else if (byTemplates) {
        // The record decoded whole, its sheet through the template formatter.
        boarddata::decodeUserRecord(c.recordBytes[sheet], decoded);
        // Set again after the decode, so that the sheet starts under the same label as in the
        // other branches.
        base::enterStep(1470);
        sheet::printRecordSheetByTemplates(decoded, recordNumber, c.userCount, c.title, channel, clock);
      } else {
        // As the record loop hands the record's bytes to the sheet.
        sheet::printRecordSheet(c.recordBytes[sheet], decoded, recordNumber, c.userCount, compiled, channel, clock);
      }
      // The label in force when the sheet returns is part of the event, so two ways that finish
      // under different labels part here even if no write was due.
      trace.events.push_back("sheet ends" + labelText());
      base::enterStep(1485);
      static constexpr std::uint8_t formFeed[] = {12};
      channel.writeBytes(formFeed);
      channel.writeLineEnd();
      base::enterStep(1490);
      // The bound comes first because shifting a 32-bit value by 32 or more is undefined. A mask
      // of 5 (binary 101) waits after sheets 0 and 2.
      if (sheet < 32 && (c.waitsAfterSheets >> sheet & 1) != 0) {
        // Must come before the file is looked at, or blocks still held back would be missing from
        // the contents noted. If it raises, no wait is noted and the trap below takes over.
        channel.commitPending();
        const std::string wait = "wait: the file holds " + fileText(files.contents(filePath));
        note(wait, wait);
      }
      // Tested before the later failure, so the end wins when both name the same sheet.
      if (c.endAfterSheet == sheet) break;
      if (c.laterFailure && c.laterFailure->afterSheet == sheet) {
        base::enterStep(c.laterFailure->label);
        base::raiseError(c.laterFailure->code);
      }
      // From 16777216 on, a float plus 1 rounds back to itself, so the number then repeats, alike
      // in both ways.
      recordNumber += 1;
    }
  } catch (const base::Failure& raised) {
    // The trap: what the channel holds back goes out before the message,
    // and a failure of it is the one reported.
    base::Failure failure = raised;
    try {
      channel.commitPending();
    } catch (const base::Failure& earlier) {
      // Written block by block, the held-back bytes would have failed before the later error
      // arose; replacing that error keeps the outcomes alike. Only one failure is noted either
      // way.
      failure = earlier;
    }
    note(failureText(failure), failureText(failure));
  }
  // Kept out of the outcome, so only compareSheetWays holds the two ways to the same number of
  // clock reads.
  trace.events.push_back("date read " + std::to_string(clock.reads) + " times");

  // The end of the program closes the channel, writing out what it holds.
  base::enterStep(1510);
  // Reached after a failure too, so one run can note two failures: one from the trap and one from
  // the close.
  try {
    channel.closeChannel();
  } catch (const base::Failure& failure) {
    note("at the close: " + failureText(failure), failureText(failure));
  }
  trace.file = files.contents(filePath).value_or("<no file>");
  return trace;
}

std::string compareSheetWays(const SheetCase& c) {
  const SheetTrace reference = runSheetCase(c, true);
  const SheetTrace compiled = runSheetCase(c, false);
  // The outcomes need no check of their own, since whatever `note` puts there also stands in the
  // events.
  if (std::string parted = parting(reference.events, compiled.events, "by templates", "compiled"); !parted.empty()) {
    return parted;
  }
  return filesPart(reference.file, compiled.file);
}

std::string compareWriteBehind(const SheetCase& c) {
  const SheetTrace reference = runSheetCase(c, false);
  // A few blocks, so that the blocks held back reach their limit inside a
  // sheet, and 64 KB, which three sheets never reach.
  for (std::size_t writeBytes : {1024u, 1536u, 65536u}) {
    // Sheets by templates are also held to the compiled reference, so six runs must match one.
    for (bool byTemplates : {false, true}) {
      const SheetTrace behind = runSheetCase(c, byTemplates, writeBytes);
      const std::string way =
          "written behind up to " + std::to_string(writeBytes) + (byTemplates ? " by templates" : " compiled");
      std::string parted = parting(reference.outcome, behind.outcome, "block by block", way);
      if (parted.empty()) parted = filesPart(reference.file, behind.file);
      if (!parted.empty()) return way + ": " + parted;
    }
  }
  return {};
}

}  // namespace kestrane::testkit
