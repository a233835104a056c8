#pragma once
// The length of a run of bytes without the bytes outside 0x21..0x7E (the
// printable characters but the blank) at its end: a byte at a time, or by the
// speed forms, eight bytes at a time by bit operations on a 64-bit word (on
// every processor) and sixteen at a time with SSE2 (where the processor has
// it). The tests hold each speed form to the byte-at-a-time one.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrane::base {

namespace graphic_run {

// The reference: a byte at a time from the end.
constexpr std::size_t bytewise(const char* bytes, std::size_t n) noexcept {
  while (n > 0) {
    const auto last = static_cast<unsigned char>(bytes[n - 1]);
    if (last >= 0x21 && last <= 0x7E) break;
    --n;
  }
  return n;
}

// The top bit of each of the eight bytes of `word` that lies in 0x21..0x7E:
// for each byte b, the top bit of (254 - (b & 0x7F)) says (b & 0x7F) < 0x7F,
// that of ~b says b < 0x80, that of ((b & 0x7F) + 95) says (b & 0x7F) > 0x20;
// no byte's sum or difference reaches into its neighbour.
constexpr std::uint64_t graphicBytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const std::uint64_t low = word & (ones * 0x7F);
  return (ones * 254 - low) & ~word & (low + ones * 95) & (ones * 0x80);
}

// Eight bytes as a word, the first byte lowest, on any processor (where the
// processor's own order is that, the compiler makes this one load).
inline std::uint64_t loadLittleEndian(const char* bytes) noexcept {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return word;
}

// One past the last byte marked in `mask` (a top bit per byte, byte 0 lowest).
constexpr std::size_t pastLastMarked(std::uint64_t mask) noexcept {
  return static_cast<std::size_t>(63 - std::countl_zero(mask)) / 8 + 1;
}

// Eight bytes at a time from the end while none of them stays; in the first
// eight that hold one, the last such byte ends the run.
inline std::size_t byWords(const char* bytes, std::size_t n) noexcept {
  std::size_t length = n;
  while (length >= 8) {
    if (const std::uint64_t kept = graphicBytes(loadLittleEndian(bytes + length - 8)); kept != 0) {
      return length - 8 + pastLastMarked(kept);
    }
    length -= 8;
  }
  if (length == 0) return 0;
  if (n >= 8) {
    // The first bytes, read with the ones behind them, which are cut already.
    const std::uint64_t kept = graphicBytes(loadLittleEndian(bytes)) & ((std::uint64_t{1} << (8 * length)) - 1);
    return kept != 0 ? pastLastMarked(kept) : 0;
  }
  return bytewise(bytes, length);
}

#if defined(__SSE2__)
// A bit for each of the sixteen bytes at `at` that lies in 0x21..0x7E (as
// signed bytes, those above 0x20 and below 0x7F), byte 0 lowest.
inline std::uint32_t graphicMask16(const char* at) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(inRange));
}

// A run of 16 to 32 bytes, in two reads of sixteen, the second ending with it.
inline std::size_t bySse2(const char* bytes, std::size_t n) noexcept {
  const std::uint32_t kept = graphicMask16(bytes) | graphicMask16(bytes + n - 16) << (n - 16);
  return kept != 0 ? static_cast<std::size_t>(32 - std::countl_zero(kept)) : 0;
}

// A run of at most 16 bytes with 16 - n readable bytes in front of it, in one
// read of sixteen that ends with it.
inline std::size_t bySse2EndingWith(const char* bytes, std::size_t n) noexcept {
  const std::uint32_t kept = graphicMask16(bytes + n - 16) >> (16 - n);
  return kept != 0 ? static_cast<std::size_t>(32 - std::countl_zero(kept)) : 0;
}
#endif

}  // namespace graphic_run

// The length of the `n` bytes at `bytes` up to and with the last one in
// 0x21..0x7E; 0 when there is none.
inline std::size_t graphicLength(const char* bytes, std::size_t n) noexcept {
#if defined(__SSE2__)
  if (n >= 16 && n <= 32) return graphic_run::bySse2(bytes, n);
#endif
  return graphic_run::byWords(bytes, n);
}

// The same for a run of at most 16 bytes in front of which at least 16 - n
// more bytes may be read (they do not count).
inline std::size_t graphicLengthWithBytesBefore(const char* bytes, std::size_t n) noexcept {
#if defined(__SSE2__)
  return graphic_run::bySse2EndingWith(bytes, n);
#else
  return graphic_run::byWords(bytes, n);
#endif
}

}  // namespace kestrane::base
