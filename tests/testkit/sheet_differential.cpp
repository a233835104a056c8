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

const std::string filePath = "/home/sysop/KESTRANE.TXT";

std::string labelText() { return "@" + std::to_string(currentStep()); }

// The fake file system, with every call that changes the file written to the
// trace under the step label current at the call.
class TracingFileSystem : public host::FileSystem {
 public:
  TracingFileSystem(FakeFileSystem& files, std::vector<std::string>& events) : files_(files), events_(events) {}

  std::optional<std::vector<std::string>> workingDirectory() override { return files_.workingDirectory(); }
  host::FileFault lookUp(const std::string& path, host::EntryKind& kind) override {
    return files_.lookUp(path, kind);
  }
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
    events_.push_back((create ? "create and open " : "open ") + path + " " + host::nameOf(fault) +
                      labelText());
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
    events_.push_back("write " + std::to_string(bytes.size()) + " took " + std::to_string(written) + " fault " +
                      host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault truncate(host::FileHandle handle) override {
    const host::FileFault fault = files_.truncate(handle);
    events_.push_back("truncate fault " + host::nameOf(fault) + labelText());
    return fault;
  }
  host::FileFault close(host::FileHandle handle) override {
    events_.push_back("close" + labelText());
    return files_.close(handle);
  }

 private:
  FakeFileSystem& files_;
  std::vector<std::string>& events_;
};

std::string failureText(const Failure& failure) {
  return "failure " + std::to_string(failure.code) + " at " + std::to_string(failure.label);
}

}  // namespace

SheetTrace runSheetCase(const SheetCase& c, bool byTemplates) {
  SheetTrace trace;
  FakeFileSystem files;
  files.setWorkingDirectory("/home/sysop");
  if (c.oldContents) files.addFile(filePath, *c.oldContents);
  TracingFileSystem tracing(files, trace.events);
  FakeDisplay display;
  FakeKeyboard keyboard;
  Console console(display, keyboard);
  FakePrinter printer;
  FixedClock clock;
  clock.date = c.date;
  OutputChannel channel(console, tracing, printer);

  enterStep(1050);
  channel.openChannel(ChannelTarget(filePath, !c.oldContents));
  // The faults start after the opening, which is not what is compared.
  if (c.capacity) files.setCapacity(filePath, *c.capacity);
  if (c.fault) files.failOn(filePath, c.fault->op, c.fault->fault, c.fault->after);

  try {
    // Bytes before the first sheet, written as the form-feed lines are.
    enterStep(1485);
    const std::vector<std::uint8_t> lead(c.leadBytes, std::uint8_t{'.'});
    channel.writeBytes(lead);
    float recordNumber = c.firstRecordNumber;
    for (const UserRecord& record : c.records) {
      enterStep(1470);
      if (byTemplates) {
        printRecordSheetByTemplates(record, recordNumber, c.userCount, c.title, channel, clock);
      } else {
        printRecordSheet(record, recordNumber, c.userCount, c.title, channel, clock);
      }
      trace.events.push_back("sheet ends" + labelText());
      enterStep(1485);
      static constexpr std::uint8_t formFeed[] = {12};
      channel.writeBytes(formFeed);
      channel.writeLineEnd();
      recordNumber += 1;
    }
  } catch (const Failure& failure) {
    trace.events.push_back(failureText(failure));
  }
  trace.events.push_back("date read " + std::to_string(clock.reads) + " times");

  // The end of the program closes the channel, writing out what it holds.
  enterStep(1510);
  try {
    channel.closeChannel();
  } catch (const Failure& failure) {
    trace.events.push_back("at the close: " + failureText(failure));
  }
  trace.file = files.contents(filePath).value_or("<no file>");
  return trace;
}

std::string compareSheetWays(const SheetCase& c) {
  const SheetTrace reference = runSheetCase(c, true);
  const SheetTrace compiled = runSheetCase(c, false);
  const std::size_t common = std::min(reference.events.size(), compiled.events.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (reference.events[i] != compiled.events[i]) {
      return "event " + std::to_string(i) + ": by templates \"" + reference.events[i] + "\", compiled \"" +
             compiled.events[i] + "\"";
    }
  }
  if (reference.events.size() != compiled.events.size()) {
    const bool referenceLonger = reference.events.size() > compiled.events.size();
    return std::string(referenceLonger ? "by templates" : "compiled") + " goes on with \"" +
           (referenceLonger ? reference.events : compiled.events)[common] + "\"";
  }
  if (reference.file != compiled.file) {
    const auto parted = std::mismatch(reference.file.begin(), reference.file.end(), compiled.file.begin(),
                                      compiled.file.end());
    return "the files part at byte " + std::to_string(parted.first - reference.file.begin()) + " (sizes " +
           std::to_string(reference.file.size()) + " and " + std::to_string(compiled.file.size()) + ")";
  }
  return {};
}

}  // namespace kestrane::testkit
