#pragma once
// Copying a run of some hundreds or thousands of bytes by the library's copy,
// which moves them in the widest pieces the processor has.
//
// Out of line on purpose: for a length it knows when it builds, the compiler
// copies the run itself with a string instruction that moves eight bytes a
// count. The 1,694 bytes of a record sheet's image took some 225
// instructions a record that way against some 200 through the library
// (callgrind, the benchmark's instructions a record).

#include <cstddef>

namespace kestrane {

void copyLong(void* to, const void* from, std::size_t n) noexcept;

}  // namespace kestrane
