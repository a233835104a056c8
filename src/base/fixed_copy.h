#pragma once
// Copying a run of bytes whose length is known when the program is built,
// some tens of bytes: by the library's copy of that length (the portable
// form), or, where the processor has SSE2, sixteen bytes at a time, the last
// piece ending with the run. For a copy of some 80 bytes the compiler lays
// the library's copy out as a string instruction that moves one byte a
// count wherever it is short of registers; the pieces of sixteen are a few
// moves whatever it has left (for the 22 lines of a record sheet, some 320
// instructions a record fewer: callgrind, the benchmark's boards). The tests
// hold the speed form to the portable one.

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrane::base {

namespace fixed_copy {

template <std::size_t N>
inline void portable(void* to, const void* from) noexcept {
  std::memcpy(to, from, N);
}

#if defined(__SSE2__)
inline void copy16(char* to, const char* from) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

template <std::size_t... Piece>
inline void copyPieces(char* to, const char* from, std::index_sequence<Piece...>) noexcept {
  (copy16(to + 16 * Piece, from + 16 * Piece), ...);
}

template <std::size_t N>
inline void bySse2(void* to, const void* from) noexcept {
  static_assert(N >= 16);
  auto* const out = static_cast<char*>(to);
  const auto* const in = static_cast<const char*>(from);
  copyPieces(out, in, std::make_index_sequence<N / 16>());
  if constexpr (N % 16 != 0) copy16(out + N - 16, in + N - 16);
}
#endif

}  // namespace fixed_copy

// Copies the N bytes at `from` to `to`; the two must not overlap.
template <std::size_t N>
inline void copyFixed(void* to, const void* from) noexcept {
#if defined(__SSE2__)
  if constexpr (N >= 16) {
    fixed_copy::bySse2<N>(to, from);
  } else {
    fixed_copy::portable<N>(to, from);
  }
#else
  fixed_copy::portable<N>(to, from);
#endif
}

}  // namespace kestrane::base
