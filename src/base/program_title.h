#pragma once
// The program's name and version as the banner and every sheet's heading show it.

#include <string_view>

namespace kestrane::base {

inline constexpr std::string_view programTitle = "KESTRANE v1.2";

}  // namespace kestrane::base
