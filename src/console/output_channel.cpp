#include "console/output_channel.h"

#include <algorithm>
#include <cstring>

#include "boarddata/full_form.h"
#include "boarddata/host_path.h"
#include "flow/failure.h"

namespace kestrane {

namespace {

using host::FileFault;
using host::PrinterFault;

// Opening or creating the text file.
ErrorCode openErrorCode(FileFault fault) {
  switch (fault) {
    case FileFault::locked:
    case FileFault::readOnly:
      return error::permissionDenied;
    case FileFault::full:
    case FileFault::tooManyFiles:
      return error::tooManyFiles;
    case FileFault::notReady:
      return error::diskNotReady;
    case FileFault::noPath:
      return error::pathNotFound;
    default:
      return error::pathFileAccessError;
  }
}

// Cutting the text file or writing a block out to it.
ErrorCode writeErrorCode(FileFault fault) {
  switch (fault) {
    case FileFault::full:
      return error::diskFull;
    case FileFault::locked:
    case FileFault::readOnly:
      return error::permissionDenied;
    case FileFault::denied:
      return error::pathFileAccessError;
    case FileFault::notReady:
      return error::diskNotReady;
    case FileFault::media:
      return error::diskMediaError;
    default:
      return error::deviceIoError;
  }
}

// `closing`: the channel is being closed, where a termination request that
// ended a wait has nothing left to end.
void checkPrinter(PrinterFault fault, bool closing = false) {
  switch (fault) {
    case PrinterFault::none:
      return;
    case PrinterFault::stopped:
      if (closing) return;
      endProgram();
    case PrinterFault::notReady:
      raiseError(error::deviceTimeout);
    case PrinterFault::outOfPaper:
      raiseError(error::outOfPaper);
    case PrinterFault::writeFault:
      raiseError(error::deviceFault);
    default:
      raiseError(error::deviceIoError);
  }
}

// Device names are matched regardless of letter case.
bool isDevice(std::string_view name, std::string_view device) {
  return std::equal(name.begin(), name.end(), device.begin(), device.end(), [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
}

constexpr std::uint8_t endOfFileByte = 26;

}  // namespace

OutputChannel::OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer)
    : console_(console), files_(files), printer_(printer) {}

void OutputChannel::openChannel(std::string_view destinationName, std::span<const host::FileHandle> boardFiles) {
  if (isDevice(destinationName, "SCRN:")) {
    kind_ = Kind::screen;
    open_ = true;
    return;
  }
  if (isDevice(destinationName, "PRN:")) {
    kind_ = Kind::printer;
    checkPrinter(printer_.open());
    open_ = true;
    return;
  }

  // Any other name is a file in the current directory (the program only
  // ever uses "KESTRANE.TXT").
  kind_ = Kind::textFile;
  FullForm form = fullForm(destinationName, files_.workingDirectory());
  HostPath where = findHostPath(files_, form);
  if (where.fault != FileFault::none && where.fault != FileFault::noFile) raiseError(openErrorCode(where.fault));
  // A missing file is created and opened in one step.
  host::FileHandle handle = -1;
  bool regular = false;
  FileFault fault = files_.openOutput(where.path, where.fault == FileFault::noFile, handle, regular);
  if (fault != FileFault::none) raiseError(openErrorCode(fault));
  for (host::FileHandle board : boardFiles) {
    if (board >= 0 && files_.sameFile(handle, board)) {
      files_.close(handle);
      raiseError(error::pathFileAccessError);
    }
  }
  // The old contents of an ordinary file stay until the first write-out cuts
  // them away, which happens at the latest when the channel is closed. A
  // device or a FIFO has nothing to cut: it just takes the listing.
  file_ = handle;
  cutPending_ = regular;
  held_ = 0;
  open_ = true;
}

void OutputChannel::writeBytes(std::span<const std::uint8_t> bytes) {
  if (!open_ || bytes.empty()) return;
  switch (kind_) {
    case Kind::textFile:
      // A sheet comes in pieces of a few bytes each, and nearly every piece
      // fits in what is left of the block: it is copied in one go, and only
      // a piece that meets a full block takes the longer way.
      if (bytes.size() <= block_.size() - held_) {
        std::memcpy(block_.data() + held_, bytes.data(), bytes.size());
        held_ += bytes.size();
        return;
      }
      holdInBlocks(bytes);
      return;
    case Kind::printer:
      sendToPrinter(bytes);
      return;
    case Kind::screen:
      console_.writeBytes(bytes);
      return;
  }
}

void OutputChannel::holdInBlocks(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* next = bytes.data();
  const std::uint8_t* const end = next + bytes.size();
  while (next != end) {
    if (held_ == block_.size()) writeOutBlock();
    std::size_t count = std::min(block_.size() - held_, static_cast<std::size_t>(end - next));
    std::memcpy(block_.data() + held_, next, count);
    held_ += count;
    next += count;
  }
}

void OutputChannel::sendToPrinter(std::span<const std::uint8_t> bytes) {
  // The printer never receives a byte 26: the runs between them go out.
  const std::uint8_t* next = bytes.data();
  const std::uint8_t* const end = next + bytes.size();
  while (next != end) {
    const std::uint8_t* stop = std::find(next, end, endOfFileByte);
    if (stop != next) checkPrinter(printer_.write({next, stop}));
    next = stop == end ? end : stop + 1;
  }
}

void OutputChannel::writeLineEnd() {
  if (kind_ == Kind::screen) {
    if (open_) console_.writeLineEnd();
    return;
  }
  static constexpr std::uint8_t crlf[] = {13, 10};
  writeBytes(crlf);
}

int OutputChannel::lineWidth() const { return kind_ == Kind::screen ? host::screenColumns : 0; }

int OutputChannel::column() const { return kind_ == Kind::screen ? console_.column() : 1; }

void OutputChannel::flushForKeyPoll() {
  if (open_ && kind_ == Kind::printer) checkPrinter(printer_.flush());
}

void OutputChannel::closeChannel() {
  if (!open_) return;
  open_ = false;
  switch (kind_) {
    case Kind::screen:
      return;
    case Kind::printer:
      checkPrinter(printer_.close(), true);
      return;
    case Kind::textFile: {
      // The file is closed however the last write-out ends: a failure of it
      // goes to the trap with no handle left open.
      struct CloseFile {
        OutputChannel& channel;
        ~CloseFile() {
          channel.files_.close(channel.file_);
          channel.file_ = -1;
        }
      } closeFile{*this};
      writeOutBlock(true);
      return;
    }
  }
}

void OutputChannel::writeOutBlock(bool closing) {
  // The block and the pending cut are taken over before the file system is
  // asked, so a write-out that fails is never tried again: what the disk did
  // not take of the block is lost, what it took stays.
  const std::size_t count = held_;
  held_ = 0;
  const bool cut = cutPending_;
  cutPending_ = false;

  if (cut) {
    FileFault fault = files_.truncate(file_);
    if (fault != FileFault::none) raiseError(writeErrorCode(fault));
  }
  std::size_t stored = 0;
  bool shortWrite = false;
  while (stored < count) {
    std::size_t written = 0;
    FileFault fault = files_.write(file_, std::span(block_.data() + stored, count - stored), written);
    written = std::min(written, count - stored);
    stored += written;
    // Told to stop while a FIFO or device took nothing: the rest is dropped,
    // and the run ends as at its normal end.
    if (fault == FileFault::stopped) {
      if (closing) return;
      endProgram();
    }
    // A fault after the disk took only part of the block is the full disk.
    if (fault != FileFault::none) raiseError(shortWrite ? error::diskFull : writeErrorCode(fault));
    if (stored < count) {
      if (written == 0) raiseError(error::diskFull);
      shortWrite = true;
    }
  }
}

}  // namespace kestrane
