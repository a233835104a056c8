# `make bench`: lists a board of 200,000 users to KESTRANE.TXT with the
# release build and prints records per second, megabytes per second, wall,
# user and system times next to dd's writing the same bytes, the ratios of
# the medians and of the bests, the peak memory for 1,000 and 200,000
# users and the processor time of the waiting program. Not a test: `make test`
# times nothing. BENCH_DIR needs room for about 1 GB; BENCH_FLAGS passes
# options to kestrane-bench (--users N, --small N, --repeat N, --wait SECONDS).
BENCH_DIR ?= build/bench
BENCH_FLAGS ?=

.PHONY: bench

bench: release
	cmake --build build/release -j $(JOBS) --target kestrane-bench
	build/release/kestrane-bench $(BENCH_FLAGS) $(BENCH_DIR)
