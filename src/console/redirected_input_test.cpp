/*
 * Checks how pollForEsc and pollKey share one read-ahead buffer, using a subclass that fills it
 * from a string.
 */
#include "console/redirected_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kestrane::console {
namespace {

// Input read ahead whole at the first poll that finds nothing read.
class StringInput final : public RedirectedInput {
 public:
  explicit StringInput(std::string input) : input_(std::move(input)) {}

  std::optional<std::string> pollKey() override {
    ++polls;
    if (ended_ || stopRequested()) return std::nullopt;
    // Refilling only when both indexes meet keeps bytes not yet taken from being overwritten.
    if (next_ == filled_) {
      if (input_.empty()) {
        ended_ = true;
        return std::nullopt;
      }
      filled_ = std::min(input_.size(), sizeof buffer_);
      std::copy_n(input_.begin(), filled_, buffer_);
      input_.erase(0, filled_);
      next_ = 0;
    }
    return std::string(1, static_cast<char>(buffer_[next_++]));
  }

  bool stop = false;
  // Counts pollKey calls, so a test can tell when pollForEsc took a byte without going through it.
  int polls = 0;

 private:
  bool stopRequested() override { return stop; }

  std::string input_;
};

TEST(RedirectedInputTest, APollForEscTakesTheNextByteReadAheadAndTellsEscFromTheRest) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape.
  StringInput input(
      "a\x1b"
      "b");
  EXPECT_EQ(input.pollKey(), "a");
  const int polls = input.polls;
  input.discardTyped();  // the bytes read ahead stay
  EXPECT_EQ(input.pollForEsc(), host::EscPoll::esc);
  EXPECT_EQ(input.pollForEsc(), host::EscPoll::noEsc);
  EXPECT_EQ(input.polls, polls);  // answered from the bytes read ahead
  EXPECT_EQ(input.pollForEsc(), host::EscPoll::ended);
  EXPECT_EQ(input.waitKey(), std::nullopt);
}

TEST(RedirectedInputTest, AfterATerminationRequestNoByteReadAheadIsTaken) {
  StringInput input("a\x1b");
  EXPECT_EQ(input.waitKey(), "a");
  // Esc still lies in the buffer at index 1; the stopped poll must leave next_ there, or the poll
  // after the stop is lifted could not find it.
  input.stop = true;
  EXPECT_EQ(input.pollForEsc(), host::EscPoll::ended);
  input.stop = false;
  EXPECT_EQ(input.pollForEsc(), host::EscPoll::esc);
}

}  // namespace
}  // namespace kestrane::console
