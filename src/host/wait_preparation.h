#pragma once
// The one rule for waits: before the program waits on anything that may take
// long, the world is brought up to date. Whatever holds part of the world
// back (the screen drawn but not yet shown on the terminal, records read
// ahead, write-outs not yet handed to the file system) registers a
// WaitPreparer here; the host layer runs every registered preparer before it
// waits, in the order they were registered. The waits know nothing of what
// the preparers do, and the preparers nothing of the waits.
//
// A preparer may raise a failure (a write-out that fails); the wait then
// does not take place and the failure goes on to the error trap.

#include <cstddef>
#include <vector>

namespace kestrane::host {

enum class WaitKind {
  // A sleep in poll(2) that the operator's Esc and a termination request
  // end: a FIFO or spooler, the spooler's end, the next key, the next byte
  // of redirected input.
  watched,
  // A call on a file or a directory of a share that has not answered
  // within a moment (a local disk answers at once, and is not waited for).
  // The screen is brought up to date; what would itself have to go through
  // the file system (a write-out held back) is not, the call being under way.
  unwatched,
};

class WaitPreparer {
 public:
  virtual ~WaitPreparer() = default;
  virtual void prepareForWait(WaitKind kind) = 0;
};

class WaitPreparation {
 public:
  void add(WaitPreparer& preparer) { preparers_.push_back(&preparer); }
  // Not from inside a preparer.
  void remove(WaitPreparer& preparer) { std::erase(preparers_, &preparer); }

  // Runs every preparer, and tells whether it did. The one guard against
  // re-entry: a wait that a preparer meets itself (the screen sent to a
  // terminal that takes no more) runs none again.
  bool prepare(WaitKind kind) {
    if (preparing_) return false;
    struct Running {
      bool& flag;
      explicit Running(bool& f) : flag(f) { flag = true; }
      ~Running() { flag = false; }
    } running(preparing_);
    // By index, without a copy: this runs before every call on a file. A
    // preparer registered meanwhile runs too.
    for (std::size_t i = 0; i < preparers_.size(); ++i) preparers_[i]->prepareForWait(kind);
    return true;
  }

  // True while the preparers run: a wait met then is part of bringing the
  // world up to date.
  bool preparing() const { return preparing_; }

  // The listing is writing a sheet and its form-feed line (or what is left
  // of them at the close). An Esc that a wait for the destination meets then
  // does not end the wait: the sheet is finished while the destination takes
  // bytes, and the listing ends after it, where the key polls see the Esc.
  void setWritingSheet(bool on) { writingSheet_ = on; }
  bool writingSheet() const { return writingSheet_; }

 private:
  std::vector<WaitPreparer*> preparers_;
  bool preparing_ = false;
  bool writingSheet_ = false;
};

// Marks a sheet as being written for as long as it lives.
class SheetBeingWritten {
 public:
  explicit SheetBeingWritten(WaitPreparation& preparation) : preparation_(&preparation) {
    preparation_->setWritingSheet(true);
  }
  ~SheetBeingWritten() { end(); }
  SheetBeingWritten(const SheetBeingWritten&) = delete;
  SheetBeingWritten& operator=(const SheetBeingWritten&) = delete;
  // The sheet is written: the waits that follow are the listing's own again.
  void end() {
    if (preparation_ != nullptr) preparation_->setWritingSheet(false);
    preparation_ = nullptr;
  }

 private:
  WaitPreparation* preparation_;
};

// Registers a preparer for as long as it lives.
class PreparerRegistration {
 public:
  PreparerRegistration(WaitPreparation& preparation, WaitPreparer& preparer)
      : preparation_(preparation), preparer_(preparer) {
    preparation_.add(preparer_);
  }
  ~PreparerRegistration() { preparation_.remove(preparer_); }
  PreparerRegistration(const PreparerRegistration&) = delete;
  PreparerRegistration& operator=(const PreparerRegistration&) = delete;

 private:
  WaitPreparation& preparation_;
  WaitPreparer& preparer_;
};

}  // namespace kestrane::host
