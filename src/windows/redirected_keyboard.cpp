#include "windows/redirected_keyboard.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kestrane::windows {

namespace {

// A read of a pipe that blocks until its bytes come, made on `reads` so that
// the wait for it watches the termination event: false when the wait was
// given up, or the read failed or found the end.
bool readBlocking(HANDLE input, std::uint8_t* buffer, DWORD want, DWORD& got, CallWorker& reads) {
  struct Read {
    std::vector<std::uint8_t> bytes;
    DWORD got = 0;
    bool ok = false;
  };
  auto read = std::make_shared<Read>();
  read->bytes.resize(want);
  const bool ended = reads.make([read, input] {
    read->ok = ReadFile(input, read->bytes.data(), static_cast<DWORD>(read->bytes.size()), &read->got, nullptr) != 0;
  });
  if (!ended || !read->ok || read->got == 0) return false;
  got = std::min(read->got, want);
  std::copy_n(read->bytes.begin(), got, buffer);
  return true;
}

}  // namespace

RedirectedKeyboard::RedirectedKeyboard(HANDLE input, Waits& waits)
    : input_(input), waits_(waits), reads_(waits, host::WaitKind::watched) {
  const DWORD type = GetFileType(input_);
  pipe_ = type == FILE_TYPE_PIPE;
  disk_ = type == FILE_TYPE_DISK;
}

RedirectedKeyboard::~RedirectedKeyboard() {
  if (disk_ && next_ < filled_) {
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(filled_ - next_);
    SetFilePointerEx(input_, back, nullptr, FILE_CURRENT);
  }
}

bool RedirectedKeyboard::fill() {
  next_ = filled_ = 0;
  DWORD want = sizeof buffer_;
  if (pipe_) {
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr)) {
        if (GetLastError() != ERROR_NOT_SUPPORTED) return false;  // the writer is gone
        // A pipe whose contents cannot be told (a Unix pipe under Wine):
        // the read takes what comes, once some has.
        DWORD got = 0;
        if (!readBlocking(input_, buffer_, want, got, reads_)) return false;
        filled_ = got;
        return true;
      }
      if (available > 0) {
        if (available < want) want = available;
        break;
      }
      if (waits_.sleep(nullptr, pipeLookMs) == WaitResult::stopped) return false;
    }
  }
  DWORD got = 0;
  if (!ReadFile(input_, buffer_, want, &got, nullptr) || got == 0) return false;
  filled_ = got;
  return true;
}

std::optional<std::string> RedirectedKeyboard::pollKey() {
  if (ended_ || waits_.stopRequested()) return std::nullopt;
  if (next_ == filled_ && !fill()) {
    ended_ = true;
    return std::nullopt;
  }
  return std::string(1, static_cast<char>(buffer_[next_++]));
}

}  // namespace kestrane::windows
