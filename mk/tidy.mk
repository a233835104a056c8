# Static checks with clang 14's tools (the Debian packages clang-tidy and
# clang-format), against the sanitizer build's compile_commands.json (the
# GCC-only warning options there are left to GCC):
#
#   make tidy           clang-tidy with .clang-tidy on every source file of build/asan
#   make format-check   clang-format with .clang-format on the lines changed since
#                       FORMAT_BASE (where this branch left main), without
#                       changing them; `git clang-format-14 BASE` formats them
TIDY_PACKAGES := clang-tidy clang-format
FORMAT_BASE   ?= $(shell git merge-base main HEAD 2>/dev/null || echo HEAD)

.PHONY: packages-tidy tidy format-check

packages-tidy: packages-build
	@scripts/ensure-packages.sh $(TIDY_PACKAGES)

tidy: packages-tidy asan
	run-clang-tidy-14 -p build/asan -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option '^$(CURDIR)/(src|tests|tools)/'

format-check: packages-tidy
	@out=$$(git clang-format-14 --diff $(FORMAT_BASE) -- '*.cpp' '*.h'); \
	case "$$out" in ''|*'no modified files to format'*|*'did not modify any files'*) echo "Formatted as .clang-format says.";; \
	  *) printf '%s\n' "$$out"; echo "Run: git clang-format-14 $(FORMAT_BASE)"; exit 1;; esac
