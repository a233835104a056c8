# The two set-up commands: `make demo` and `make test`; `make check` is the
# fast loop while working.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev
TEST_PACKAGES  := tmux groff-base ncurses-term cups cups-client shellcheck less fuse3 libfuse3-dev pkgconf
JOBS ?= $(shell nproc)

.PHONY: all demo check test release asan packages-build packages-test clean

all: release

packages-build:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)

packages-test: packages-build
	@scripts/ensure-packages.sh $(TEST_PACKAGES)

build/release/build.ninja: | packages-build
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF

release: packages-build build/release/build.ninja
	cmake --build build/release -j $(JOBS)

# The sanitizer build, where warnings are errors and every test is built: a
# part a test needs that is missing stops its configure (KESTRANE_ALL_TESTS).
# It is configured again only when its tree is missing or was made without
# those two.
asan: packages-test
	@if ! grep -qxF 'KESTRANE_WERROR:BOOL=ON' build/asan/CMakeCache.txt 2>/dev/null || \
	    ! grep -qxF 'KESTRANE_ALL_TESTS:BOOL=ON' build/asan/CMakeCache.txt 2>/dev/null || \
	    [ ! -f build/asan/build.ninja ]; then \
	  set -x; cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON -DKESTRANE_WERROR=ON \
	    -DKESTRANE_ALL_TESTS=ON; \
	fi
	cmake --build build/asan -j $(JOBS)

# The fast loop: builds with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test through CTest, without fuzzing.
check: asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# Everything: `make check`, then a short run of each fuzz target, so that a
# fuzzing failure never hides a failing test, then the package test (the
# Debian package built twice and checked as a Debian developer would), then
# the same tests and package tests for arm64 and armhf (mk/cross.mk), then
# the Windows program's tests under Wine (mk/windows.mk).
test: check
	$(MAKE) --no-print-directory fuzz-smoke
	$(MAKE) --no-print-directory package-check
	$(MAKE) --no-print-directory cross-test
	$(MAKE) --no-print-directory windows-test

# Writes a demo board under build/demo and lists it in this terminal.
demo: release
	rm -rf build/demo
	build/release/kestrane-board demo build/demo
	cd build/demo && ../release/kestrane

clean:
	rm -rf build

# Installing and packaging, fuzzing, benchmarks, static checks.
include mk/benchmarks.mk mk/fuzzing.mk mk/packaging.mk mk/tidy.mk mk/cross.mk mk/windows.mk
