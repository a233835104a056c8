#include "base/graphic_run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace kestrane::base {
namespace {

// Runs of every length up to 40 whose last byte in 0x21..0x7E stands at
// every place (or nowhere), behind bytes of every kind that does not count.
template <typename Check>
void forEveryRun(Check check) {
  const unsigned char goes[] = {0x00, 0x01, 0x1A, 0x20, 0x7F, 0x80, 0xA0, 0xB3, 0xFF};
  const unsigned char stays[] = {0x21, 0x41, 0x7E};
  for (std::size_t n = 0; n <= 40; ++n) {
    for (std::size_t last = 0; last <= n; ++last) {  // last == n: none stays
      for (unsigned char kept : stays) {
        // Room in front of the run, which never counts.
        std::string room(16, 'Q');
        for (std::size_t i = 0; i < n; ++i)
          room.push_back(static_cast<char>(goes[(i * 5 + n + last) % std::size(goes)]));
        if (n > 0) room[16] = 'A';  // a byte that stays before the last one
        if (last < n) room[16 + last] = static_cast<char>(kept);
        check(room.data() + 16, n);
      }
    }
  }
}

TEST(GraphicRunTest, TheReferenceKeepsUpToTheLastByteThatStays) {
  EXPECT_EQ(graphic_run::bytewise("SMITH\0\0\0", 8), 5u);
  EXPECT_EQ(graphic_run::bytewise("AB~ \x7F", 5), 3u);
  EXPECT_EQ(graphic_run::bytewise("!\xB3", 2), 1u);
  EXPECT_EQ(graphic_run::bytewise("  ", 2), 0u);
  EXPECT_EQ(graphic_run::bytewise("", 0), 0u);
}

TEST(GraphicRunTest, EveryByteIsTakenAsTheReferenceTakesIt) {
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 8; ++at) {
      char word[8] = {0, 0, 0, 0, 0, 0, 0, 0};
      word[at] = static_cast<char>(byte);
      EXPECT_EQ(graphic_run::byWords(word, 8), graphic_run::bytewise(word, 8)) << byte << " at " << at;
    }
  }
}

TEST(GraphicRunTest, WordsGiveTheReferencesLength) {
  forEveryRun([](const char* run, std::size_t n) {
    EXPECT_EQ(graphic_run::byWords(run, n), graphic_run::bytewise(run, n)) << n;
    EXPECT_EQ(graphicLength(run, n), graphic_run::bytewise(run, n)) << n;
  });
}

TEST(GraphicRunTest, WithTheBytesInFrontReadTheLengthIsTheSame) {
  forEveryRun([](const char* run, std::size_t n) {
    if (n <= 16) {
      EXPECT_EQ(graphicLengthWithBytesBefore(run, n), graphic_run::bytewise(run, n)) << n;
    }
  });
}

#if defined(__SSE2__)
TEST(GraphicRunTest, Sse2GivesTheReferencesLength) {
  forEveryRun([](const char* run, std::size_t n) {
    if (n >= 16 && n <= 32) {
      EXPECT_EQ(graphic_run::bySse2(run, n), graphic_run::bytewise(run, n)) << n;
    }
    if (n <= 16) {
      EXPECT_EQ(graphic_run::bySse2EndingWith(run, n), graphic_run::bytewise(run, n)) << n;
    }
  });
}
#endif

}  // namespace
}  // namespace kestrane::base
