#include "console/output_channel.h"

#include "base/failure.h"
#include "console/printer_sink.h"
#include "console/screen_sink.h"
#include "host/file_fault_codes.h"

namespace kestrane::console {

OutputChannel::OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer)
    : console_(console), files_(files), printer_(printer) {}

void OutputChannel::openChannel(const ChannelTarget& target, std::span<const host::FileHandle> boardFiles) {
  destination_ = target.destination;
  switch (target.destination) {
    case Destination::screen: sink_ = std::make_unique<ScreenSink>(console_); break;
    case Destination::printer: sink_ = std::make_unique<PrinterSink>(printer_); break;
    case Destination::textFile: sink_ = openFileSink(target, boardFiles); break;
  }
  blocks_ = dynamic_cast<BlockFileSink*>(sink_.get());
  open_ = true;
}

std::unique_ptr<OutputSink> OutputChannel::openFileSink(const ChannelTarget& target,
                                                        std::span<const host::FileHandle> boardFiles) {
  // The text file, where the look-up found it; a missing file is created
  // and opened in one step.
  host::FileHandle handle = -1;
  bool regular = false;
  const host::FileFault fault = files_.openOutput(target.hostPath, target.create, handle, regular);
  if (fault != host::FileFault::none) {
    host::raiseFileError(host::FileRole::outputFile, host::FileOperation::open, fault);
  }
  for (host::FileHandle board : boardFiles) {
    if (board >= 0 && files_.sameFile(handle, board)) {
      (void)files_.close(handle);
      base::raiseError(base::error::pathFileAccessError);
    }
  }
  // The old contents of an ordinary file stay until the first write-out cuts
  // them away, which happens at the latest when the channel is closed. A
  // device or a FIFO has nothing to cut: it just takes the listing.
  if (regular) return std::make_unique<OrdinaryFileSink>(files_, handle, fullBlockLimit_);
  return std::make_unique<StreamFileSink>(files_, handle);
}

// A closed channel keeps the lines of its destination: the screen's, before
// it was ever opened.
int OutputChannel::lineWidth() const {
  if (sink_ != nullptr) return sink_->lineWidth();
  return destination_ == Destination::screen ? ScreenSink(console_).lineWidth() : 0;
}

int OutputChannel::column() const {
  if (sink_ != nullptr) return sink_->column();
  return destination_ == Destination::screen ? ScreenSink(console_).column() : 1;
}

void OutputChannel::closeChannel() {
  if (!open_) return;
  open_ = false;
  // The sink is gone however its close ends.
  struct Drop {
    OutputChannel& channel;
    ~Drop() {
      channel.blocks_ = nullptr;
      channel.sink_.reset();
    }
  } drop{*this};
  sink_->close();
}

}  // namespace kestrane::console
