# The two set-up commands: `make demo` and `make test`.
BUILD_PACKAGES := cmake ninja-build g++ libgtest-dev
TEST_PACKAGES  := tmux groff-base ncurses-term cups cups-client
JOBS ?= $(shell nproc)

.PHONY: all demo test release asan packages-build packages-test clean

all: release

packages-build:
	@scripts/ensure-packages.sh $(BUILD_PACKAGES)

packages-test: packages-build
	@scripts/ensure-packages.sh $(TEST_PACKAGES)

build/release/build.ninja: | packages-build
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF

release: packages-build build/release/build.ninja
	cmake --build build/release -j $(JOBS)

build/asan/build.ninja: | packages-test
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_SANITIZE=ON

asan: packages-test build/asan/build.ninja
	cmake --build build/asan -j $(JOBS)

# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test, after a short run of each fuzz target.
test: asan fuzz-smoke
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# Writes a demo board under build/demo and lists it in this terminal.
demo: release
	rm -rf build/demo
	build/release/kestrane-board demo build/demo
	cd build/demo && ../release/kestrane

clean:
	rm -rf build

# Installing and packaging, fuzzing, benchmarks.
-include mk/*.mk
