#include "windows/redirected_keyboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

namespace kestrane::windows {

using namespace host;
namespace {

// Bytes from a pipe are the keys, one a poll; the end of the input ends the run.
TEST(RedirectedKeyboard, EachPollTakesTheNextByteUntilTheInputEnds) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  DWORD written = 0;
  WriteFile(write, "s\x1b", 2, &written, nullptr);
  Termination termination;
  WaitPreparation preparation;
  Waits waits(termination, preparation);
  RedirectedKeyboard keyboard(read, waits);
  EXPECT_EQ(keyboard.pollKey(), "s");
  // A byte that comes later is waited for.
  std::thread later([&] {
    Sleep(50);
    WriteFile(write, "f", 1, &written, nullptr);
    CloseHandle(write);
  });
  EXPECT_EQ(keyboard.pollForEsc(), EscPoll::esc);
  EXPECT_EQ(keyboard.pollKey(), "f");
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  later.join();
  CloseHandle(read);
}

// A termination request ends a wait for the next byte.
TEST(RedirectedKeyboard, ATerminationEndsTheWaitForTheNextByte) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  Termination termination;
  WaitPreparation preparation;
  Waits waits(termination, preparation);
  RedirectedKeyboard keyboard(read, waits);
  std::thread later([&] {
    Sleep(50);
    termination.request();
  });
  EXPECT_EQ(keyboard.pollKey(), std::nullopt);
  later.join();
  CloseHandle(write);
  CloseHandle(read);
}

}  // namespace
}  // namespace kestrane::windows
