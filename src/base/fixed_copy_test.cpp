#include "base/fixed_copy.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

namespace kestrane::base {
namespace {

// The N bytes of a run copied by `copy` into the middle of a room of guard
// bytes.
template <std::size_t N, typename Copy>
std::string copiedIntoRoom(Copy copy) {
  std::string from(N, '\0');
  for (std::size_t i = 0; i < N; ++i) from[i] = static_cast<char>(0x80 + 7 * i);
  std::string room = std::string(32, '#') + std::string(N, '.') + std::string(32, '#');
  copy(room.data() + 32, from.data());
  return room;
}

// Every form lands the run whole and touches nothing around it.
template <std::size_t N>
void expectEveryFormCopies() {
  std::string expected = std::string(32, '#') + std::string(N, '\0') + std::string(32, '#');
  for (std::size_t i = 0; i < N; ++i) expected[32 + i] = static_cast<char>(0x80 + 7 * i);
  EXPECT_EQ(copiedIntoRoom<N>(fixed_copy::portable<N>), expected) << N << " bytes";
  EXPECT_EQ(copiedIntoRoom<N>(copyFixed<N>), expected) << N << " bytes";
#if defined(__SSE2__)
  if constexpr (N >= 16) {
    EXPECT_EQ(copiedIntoRoom<N>(fixed_copy::bySse2<N>), expected) << N << " bytes";
  }
#endif
}

template <std::size_t... N>
void expectEveryFormCopiesLengths(std::index_sequence<N...>) {
  (expectEveryFormCopies<N + 1>(), ...);
}

TEST(FixedCopyTest, EveryFormCopiesEveryLengthUpToTwoLinesOfTheSheetExactly) {
  // 1 to 160 bytes: whole pieces of sixteen and every remainder.
  expectEveryFormCopiesLengths(std::make_index_sequence<160>());
}

}  // namespace
}  // namespace kestrane::base
