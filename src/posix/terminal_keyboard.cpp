#include "posix/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kestrane::posix {

using namespace host;

std::int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

TerminalKeyboard::TerminalKeyboard(int fd, Waits& waits, std::function<std::int64_t()> now)
    : fd_(fd), events_(waits.events()), now_(std::move(now)), waits_(waits) {
  waits_.watchKeys(this);
}

TerminalKeyboard::~TerminalKeyboard() { waits_.watchKeys(nullptr); }

std::optional<std::string> TerminalKeyboard::pollKey() {
  if (ended()) return std::nullopt;
  // Where the terminal announces its input, a poll with nothing announced
  // and nothing held costs no system call.
  if (!decoder_.hasKey() && (events_.takeInputAnnouncement() || decoder_.holdingEscape())) service();
  // An Esc that is the last byte read is decided here: the poll waits out
  // its gap, unless a byte comes first and makes it a sequence.
  while (!ended() && !decoder_.hasKey() && decoder_.holdingEscape()) {
    const int left = gapLeftMs();
    if (left <= 0) break;
    if (waits_.sleep(fd_, POLLIN, left) != WaitResult::ready) break;
    service();
  }
  if (ended()) return std::nullopt;
  expireEscape();
  if (decoder_.hasKey()) return decoder_.takeKey();
  return std::string();
}

std::optional<std::string> TerminalKeyboard::waitKey() {
  for (;;) {
    if (ended()) return std::nullopt;
    if (decoder_.hasKey()) return decoder_.takeKey();
    expireEscape();
    if (decoder_.hasKey()) continue;
    sleepFor(gapLeftMs());
  }
}

void TerminalKeyboard::discardTyped() {
  tcflush(fd_, TCIFLUSH);
  decoder_.reset();
}

int TerminalKeyboard::escKeysHeld() {
  expireEscape();
  return decoder_.escKeysHeld();
}

int TerminalKeyboard::gapLeftMs() {
  if (!decoder_.holdingEscape()) return -1;
  const std::int64_t left = escapeDeadline_ - now_();
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

void TerminalKeyboard::expireEscape() {
  if (decoder_.holdingEscape() && now_() >= escapeDeadline_) decoder_.timeoutExpired();
}

void TerminalKeyboard::sleepFor(int timeoutMs) {
  if (waits_.sleep(fd_, POLLIN, timeoutMs) == WaitResult::ready) service();
}

void TerminalKeyboard::service() {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {events_.wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, 0);
  if (ready < 0) {
    if (errno != EINTR && errno != EAGAIN) inputEnded_ = true;  // nothing left to wait on
    return;
  }
  if (fds[1].revents != 0) events_.serviceWakeups();
  if (fds[0].revents == 0) return;
  std::uint8_t buffer[4096];
  const ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got > 0) {
    decoder_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(got)));
    if (decoder_.holdingEscape()) escapeDeadline_ = now_() + escapeGapNanoseconds;
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    inputEnded_ = true;  // the terminal is gone
  }
}

}  // namespace kestrane::posix
