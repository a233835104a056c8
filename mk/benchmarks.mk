# `make bench`: lists a board of 200,000 users to KESTRANE.TXT with the
# program as the Debian package builds it, with keys redirected from a file
# and at a pseudo-terminal the benchmark drives, taking turns with dd writing
# the same bytes in 512-byte and in 64 KB blocks; prints the wall, user and
# system times and their ratios to dd bs=512, the system calls (perf stat, or
# strace) and instructions (callgrind) a record, the peak memory for 1,000 and
# 200,000 users and the processor time of the waiting program, each against
# its target, and fails when one is missed. Not a test: `make test` times
# nothing. BENCH_DIR needs room for about 1 GB; BENCH_FLAGS passes options to
# kestrane-bench (--users N, --small N, --count N, --repeat N, --wait SECONDS,
# --program PATH: another build's program, such as build/release/kestrane).
BENCH_PACKAGES := valgrind strace dpkg-dev
BENCH_DIR ?= build/bench
BENCH_FLAGS ?=
# The measured build has a tree of its own, configured as debhelper's cmake
# build system configures the package's (debian/rules): dpkg-buildflags's
# flags for the DEB_BUILD_MAINT_OPTIONS that debian/rules exports, CPPFLAGS
# added to CXXFLAGS (CMake reads no CPPFLAGS), CMAKE_BUILD_TYPE None so that
# CMake adds no flags of its own, no tests. CMake takes the flags from the
# environment only when it makes a new cache, so the tree is made anew when
# debian/rules or this file changes.
BENCH_BUILD := build/bench-package

.PHONY: bench bench-build packages-bench

packages-bench: packages-build
	@scripts/ensure-packages.sh $(BENCH_PACKAGES)

$(BENCH_BUILD)/build.ninja: debian/rules mk/benchmarks.mk | packages-bench
	@options=$$(sed -n 's/^export DEB_BUILD_MAINT_OPTIONS *= *//p' debian/rules); \
	[ -n "$$options" ] || { echo "debian/rules exports no DEB_BUILD_MAINT_OPTIONS" >&2; exit 1; }; \
	export DEB_BUILD_MAINT_OPTIONS="$$options"; \
	set -x; rm -rf $(BENCH_BUILD); \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=None -DKESTRANE_TESTS=OFF -DKESTRANE_BENCH=ON

bench-build: packages-bench $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	$(BENCH_BUILD)/kestrane-bench $(BENCH_FLAGS) $(BENCH_DIR)
