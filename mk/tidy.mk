# Static checks with clang 14's tools (the Debian packages clang-tidy and
# clang-format), against the sanitizer build's compile_commands.json (the
# GCC-only warning options there are left to GCC):
#
#   make tidy           clang-tidy with .clang-tidy on every source file of build/asan,
#                       then on the sources only the Windows build compiles (src/windows/,
#                       src/main_windows.cpp, tests/windows/), against build/windows's
#                       compile_commands.json
#   make format-check   clang-format with .clang-format on the lines changed since
#                       FORMAT_BASE (where this branch left main), without
#                       changing them; `git clang-format-14 BASE` formats them
TIDY_PACKAGES := clang-tidy clang-format
# The Windows sources are read as clang reads them for MinGW-w64's target,
# with the C++ library headers of the MinGW GCC that builds them (clang
# finds MinGW's C headers but not Debian's versioned C++ ones on its own).
TIDY_WINDOWS_CXX   := x86_64-w64-mingw32-g++-posix
TIDY_WINDOWS_FILES := ^$(CURDIR)/(src/windows/|src/main_windows\.cpp|tests/windows/)
FORMAT_BASE   ?= $(shell git merge-base main HEAD 2>/dev/null || echo HEAD)

.PHONY: packages-tidy tidy format-check

packages-tidy: packages-build
	@scripts/ensure-packages.sh $(TIDY_PACKAGES)

tidy: packages-tidy packages-windows asan build/windows/build.ninja
	run-clang-tidy-14 -p build/asan -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option '^$(CURDIR)/(src|tests|tools)/'
	@set -e; includes=$$(echo | $(TIDY_WINDOWS_CXX) -x c++ -E -v - 2>&1 | \
	  sed -n '/^#include <\.\.\.> search starts here:/,/^End of search list/s|^ *\(/.*/include/c++.*\)|-extra-arg=-isystem\1|p'); \
	[ -n "$$includes" ] || { echo "No C++ headers found for $(TIDY_WINDOWS_CXX)" >&2; exit 1; }; \
	set -x; run-clang-tidy-14 -p build/windows -j $(JOBS) -quiet -extra-arg=--target=x86_64-w64-mingw32 \
	  -extra-arg=-Wno-unknown-warning-option $$includes '$(TIDY_WINDOWS_FILES)'

format-check: packages-tidy
	@out=$$(git clang-format-14 --diff $(FORMAT_BASE) -- '*.cpp' '*.h'); \
	case "$$out" in ''|*'no modified files to format'*|*'did not modify any files'*) echo "Formatted as .clang-format says.";; \
	  *) printf '%s\n' "$$out"; echo "Run: git clang-format-14 $(FORMAT_BASE)"; exit 1;; esac
