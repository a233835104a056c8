#pragma once
// The destination of the record sheets, the output: the screen ("SCRN:"),
// the printer ("PRN:") or the text file KESTRANE.TXT in the current directory.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "console/block_file_sink.h"
#include "console/console.h"
#include "console/destination.h"
#include "console/line_sink.h"
#include "console/output_sink.h"
#include "host/file_system.h"
#include "host/printer.h"
#include "host/wait_preparation.h"

namespace kestrane::console {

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

class OutputChannel final : public LineSink, public host::WaitPreparer {
 public:
  OutputChannel(Console& console, host::FileSystem& files, host::Printer& printer);
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // Opens the channel for the target and picks its sink: the screen, the
  // printer's spooler, an ordinary file or a FIFO or device in the text
  // file's place. A failure raises its error code with the current step's
  // label. A text file that is one of `boardFiles` (a link to USERS.DAT,
  // say) is refused with 75: the board's files are never written.
  void openChannel(const ChannelTarget& target, std::span<const host::FileHandle> boardFiles = {});

  // A sheet or a line end comes in pieces of a few bytes each, and nearly
  // every piece for a file fits in what is left of its block: it is copied
  // in, here, and only a piece that meets a full block or goes elsewhere
  // takes the sink's own way.
  void writeBytes(std::span<const std::uint8_t> bytes) override {
    if (blocks_ != nullptr && blocks_->tryHold(bytes)) return;
    if (sink_ != nullptr && !bytes.empty()) sink_->write(bytes);
  }
  void writeLineEnd() override {
    static constexpr std::uint8_t crlf[] = {13, 10};
    if (blocks_ != nullptr && blocks_->tryHold(crlf)) return;
    if (sink_ != nullptr) sink_->writeLineEnd();
  }
  int lineWidth() const override;
  int column() const override;
  // A file takes runs laid out in place in its block.
  BlockBuffer* blockBuffer() override { return sink_ != nullptr ? sink_->blockBuffer() : nullptr; }

  // Sends what the printer still holds (called before a key poll).
  void flushForKeyPoll() {
    if (sink_ != nullptr) sink_->flushForKeyPoll();
  }

  // An ordinary KESTRANE.TXT may hold its full blocks back and hand up to
  // `bytes` of them (whole blocks) to the file system in one write, instead
  // of writing each out when a byte meets it full. Set before opening; the
  // least, one block, is a write-out at every full block.
  void holdFullBlocksUpTo(std::size_t bytes) { fullBlockLimit_ = bytes; }

  // Writes out the full blocks held back (see BlockFileSink): called before
  // every wait and before any message, so that whenever the program waits
  // or ends, everything written so far is in the file.
  void commitPending() {
    if (sink_ != nullptr) sink_->commitPending();
  }
  void prepareForWait(host::WaitKind kind) override {
    if (sink_ != nullptr) sink_->prepareForWait(kind);
  }

  // Writes out what is held and closes. Closing a closed (or never opened)
  // channel does nothing.
  void closeChannel();

  bool isOpen() const { return open_; }
  // The sheets go into an ordinary KESTRANE.TXT, where nothing waits for the
  // operator or for another program between them.
  bool toOrdinaryFile() const { return open_ && sink_->ordinaryFile(); }
  Destination destination() const { return destination_; }

 private:
  // Picks the sink for the text file at the target's host path.
  std::unique_ptr<OutputSink> openFileSink(const ChannelTarget& target, std::span<const host::FileHandle> boardFiles);

  Console& console_;
  host::FileSystem& files_;
  host::Printer& printer_;
  Destination destination_ = Destination::screen;
  bool open_ = false;
  std::size_t fullBlockLimit_ = BlockFileSink::blockSize;
  std::unique_ptr<OutputSink> sink_;
  // The sink, when it holds its bytes in blocks: the short way in.
  BlockFileSink* blocks_ = nullptr;
};

}  // namespace kestrane::console
