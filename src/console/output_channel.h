#pragma once
// The destination of the record sheets, the output: the screen ("SCRN:"),
// the printer ("PRN:") or the text file KESTRANE.TXT in the current directory.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "console/console.h"
#include "console/destination.h"
#include "console/line_sink.h"
#include "host/file_system.h"
#include "host/printer.h"
#include "host/wait_preparation.h"

namespace kestrane {

// Where the channel goes. The screen and the printer need nothing more than
// their destination; the text file comes with the host path that the look-up
// of KESTRANE.TXT in the current directory found, and whether nothing stood
// there (the file is then created).
struct ChannelTarget {
  ChannelTarget(Destination screenOrPrinter) : destination(screenOrPrinter) {}
  ChannelTarget(std::string filePath, bool missing)
      : destination(Destination::textFile), hostPath(std::move(filePath)), create(missing) {}

  Destination destination;
  std::string hostPath;  // the text file only
  bool create = false;
};

class OutputChannel final : public LineSink, public host::WaitPreparer, private BlockBuffer {
 public:
  OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Opens the channel for the target; a failure raises its error code with
  // the current step's label. A text file that is one of `boardFiles` (a
  // link to USERS.DAT, say) is refused with 75: the board's files are never
  // written.
  void openChannel(const ChannelTarget& target, std::span<const host::FileHandle> boardFiles = {});

  // A sheet or a line end comes in pieces of a few bytes each, and nearly
  // every piece for the text file fits in what is left of the block: it is
  // copied in, here, and only a piece that meets a full block or goes
  // elsewhere takes the longer way.
  void writeBytes(std::span<const std::uint8_t> bytes) override {
    if (open_ && destination_ == Destination::textFile && !bytes.empty() && bytes.size() <= blockSize - held_) {
      std::memcpy(block() + held_, bytes.data(), bytes.size());
      held_ += bytes.size();
      return;
    }
    writeBytesTheLongerWay(bytes);
  }
  void writeLineEnd() override {
    if (destination_ == Destination::screen) {
      if (open_) console_.writeLineEnd();
      return;
    }
    static constexpr std::uint8_t crlf[] = {13, 10};
    writeBytes(crlf);
  }
  int lineWidth() const override;
  int column() const override;
  // The text file takes runs laid out in place in its block.
  BlockBuffer* blockBuffer() override;

  // Sends what the printer still holds (called before a key poll, so inline
  // for the other destinations).
  void flushForKeyPoll() {
    if (open_ && destination_ == Destination::printer) flushPrinter();
  }

  // An ordinary KESTRANE.TXT may hold its full blocks back and hand up to
  // `bytes` of them (whole blocks) to the file system in one write, instead
  // of writing each out when a byte meets it full. Set before opening; the
  // least, one block, is a write-out at every full block.
  void holdFullBlocksUpTo(std::size_t bytes);

  // Writes out the full blocks held back, as their own write-outs would have
  // done: a failure raises with its code under the label of the step whose
  // byte met that block full, keeping what was written before it and as much
  // of that block as the disk took; nothing held after it is kept. Called
  // before every wait and before any message, so that whenever the program
  // waits or ends, everything written so far is in the file.
  void commitPending();
  // Before a wait the blocks held back are committed. A call on an ordinary
  // file, which is itself the file system's to answer, needs no commit.
  void prepareForWait(host::WaitKind kind) override {
    if (kind == host::WaitKind::watched) commitPending();
  }

  // Writes out what is held and closes. Closing a closed (or never opened)
  // channel does nothing.
  void closeChannel();

  bool isOpen() const { return open_; }
  // The sheets go into an ordinary KESTRANE.TXT, where nothing waits for the
  // operator or for another program between them.
  bool toOrdinaryFile() const { return open_ && destination_ == Destination::textFile && ordinaryFile_; }
  Destination destination() const { return destination_; }

 private:
  void writeBytesTheLongerWay(std::span<const std::uint8_t> bytes);
  // The text file: the bytes go into the block, which is written out
  // whenever a byte meets it full.
  void holdInBlocks(std::span<const std::uint8_t> bytes);
  // The printer: every byte but 26, as it comes.
  void sendToPrinter(std::span<const std::uint8_t> bytes);
  // The full block at the end of what is held back joins it, met by a byte
  // of the step `label`; when the blocks held back reach their limit, they
  // are handed over.
  void holdBackBlock(StepLabel label);
  // Writes out the partial block at close.
  void writeOutLastBlock();
  // A failed send to the printer raises its code and is remembered, so the
  // close that follows reports nothing more.
  void checkPrinterSend(host::PrinterFault fault);
  void flushPrinter();

  // Cuts the old contents if no write-out has taken place yet, raising a
  // failure under `label`.
  void cutIfPending(StepLabel label);
  // What the file system answered to a write.
  struct WriteAnswer {
    host::FileFault fault = host::FileFault::none;
    std::size_t written = 0;
  };
  // Writes out `count` bytes of one block: what the disk does not take is
  // tried again until it takes nothing or fails. A failure raises under
  // `label`. `answered`: the answer to the block's first write, already
  // made. `closing`: the channel is being closed, where a termination
  // request that ended a wait has nothing left to end.
  void writeOutBlock(const std::uint8_t* bytes, std::size_t count, StepLabel label, bool closing = false,
                     const WriteAnswer* answered = nullptr);

  // BlockBuffer: the run is laid out in the block buffer behind the bytes
  // held, and written out from there in blocks of 512 bytes.
  std::uint8_t* spaceBehindHeld(std::size_t size) override;
  void appendRun(std::size_t count, std::span<const StepStart> boundaries) override;

  static constexpr std::size_t blockSize = 512;
  // Room behind a full block for a run laid out in place (a record sheet).
  static constexpr std::size_t laidOutRoom = 3584;

  std::uint8_t* block() { return buffer_.data() + pendingBytes_; }

  Console& console_;
  host::FileSystem& files_;
  host::Printer& printer_;
  Destination destination_ = Destination::screen;
  bool open_ = false;
  // Text file.
  host::FileHandle file_ = -1;
  bool ordinaryFile_ = false;
  bool cutPending_ = false;
  // The full blocks held back (pendingBytes_, whole blocks, below
  // pendingLimit_) at the start of the buffer, each with the label of the
  // step whose byte met it full; behind them the block being filled (held_
  // bytes, at most blockSize); behind that the room for a run laid out in
  // place.
  std::size_t fullBlockLimit_ = blockSize;  // as asked for an ordinary file
  std::size_t pendingLimit_ = blockSize;    // as in force for this file
  std::vector<std::uint8_t> buffer_;
  std::vector<StepLabel> pendingLabels_;
  std::size_t pendingBytes_ = 0;
  std::size_t held_ = 0;
  // Printer.
  bool printerFailed_ = false;
};

}  // namespace kestrane
