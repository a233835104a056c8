# The benchmark driver, kestrane-bench: times a listing of a large board to
# KESTRANE.TXT, with keys from a file and at a terminal, against dd; counts the
# system calls and instructions a record; measures peak memory and the
# processor time of the waiting program. `make bench` builds it, with KESTRANE_BENCH,
# in a tree configured with the Debian package's flags (mk/benchmarks.mk) and runs it.
#
# Timings only mean something for an optimised build, so the driver is made
# in a Release build, or in any build where KESTRANE_BENCH is ON (such as one
# of CMAKE_BUILD_TYPE None with the optimisation in the flags).
option(KESTRANE_BENCH "Build the benchmark driver kestrane-bench in any build type" OFF)

if(CMAKE_BUILD_TYPE STREQUAL "Release" OR KESTRANE_BENCH)
  add_executable(kestrane-bench tools/bench/kestrane_bench.cpp)
  target_compile_definitions(kestrane-bench PRIVATE
    KESTRANE_BINARY="$<TARGET_FILE:kestrane>"
    KESTRANE_BOARD_BINARY="$<TARGET_FILE:kestrane-board>")
  add_dependencies(kestrane-bench kestrane kestrane-board)
endif()
