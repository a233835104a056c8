# `make bench`: lists a board of 200,000 users to KESTRANE.TXT with the
# release build, with keys redirected from a file and at a pseudo-terminal the
# benchmark drives, taking turns with dd writing the same bytes in 512-byte
# and in 64 KB blocks; prints the wall, user and system times and their ratios
# to dd bs=512, the system calls (perf stat, or strace) and instructions
# (callgrind) a record, the peak memory for 1,000 and 200,000 users and the
# processor time of the waiting program, each against its target, and fails
# when one is missed. Not a test: `make test` times nothing. BENCH_DIR needs
# room for about 1 GB; BENCH_FLAGS passes options to kestrane-bench (--users N,
# --small N, --count N, --repeat N, --wait SECONDS).
BENCH_PACKAGES := valgrind strace
BENCH_DIR ?= build/bench
BENCH_FLAGS ?=

.PHONY: bench

bench: release
	@scripts/ensure-packages.sh $(BENCH_PACKAGES)
	cmake --build build/release -j $(JOBS) --target kestrane-bench
	build/release/kestrane-bench $(BENCH_FLAGS) $(BENCH_DIR)
