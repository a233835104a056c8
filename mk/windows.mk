# The Windows program, cross-built with Debian's MinGW-w64 and tested under
# Debian's Wine:
#
#   make windows        build/windows/kestrane.exe (x86-64, static)
#   make windows-test   the Windows host layer's unit tests and the end-to-end
#                       tests of the Windows program, under wine64 in a private
#                       prefix (build/windows/wine); `make test` runs it
#   make windows-zip    build/windows/kestrane-VERSION-win64.zip: the program,
#                       the README, the manual page as text and the licence
#   make windows-zip-check  the zip from two builds of its own is the same, byte
#                       for byte (windows-test runs it)
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64 zip groff-base
# (in braces: make would take the parentheses of the pattern for its own)
WINDOWS_VERSION := ${shell sed -n 's/^project(kestrane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt}
WINDOWS_ZIP := build/windows/kestrane-$(WINDOWS_VERSION)-win64.zip

.PHONY: packages-windows windows windows-test windows-zip windows-zip-check

packages-windows:
	@scripts/ensure-packages.sh $(WINDOWS_PACKAGES)

build/windows/build.ninja: | packages-windows
	cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKESTRANE_WERROR=ON

windows: packages-windows build/windows/build.ninja
	cmake --build build/windows -j $(JOBS) --target kestrane

# The unit tests run under Wine through CTest; the end-to-end tests are a
# Linux program (build/windows-e2e) that runs the Windows program under Wine,
# in tmux for the console, beside the Linux program for the same boards.
windows-test: packages-windows packages-test build/windows/build.ninja
	cmake --build build/windows -j $(JOBS)
	scripts/wine-prefix.sh build/windows/wine
	scripts/wine-prefix.sh build/windows/wine-printer
	scripts/wine-prefix.sh build/windows/wine-share m: n:
	scripts/wine-prefix.sh build/windows/wine-console
	cd build/windows && ctest --output-on-failure -j $(JOBS)
	@if [ ! -f build/windows-e2e/build.ninja ]; then \
	  set -x; cmake -S . -B build/windows-e2e -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_WERROR=ON \
	    -DKESTRANE_WINDOWS_BUILD=$(CURDIR)/build/windows; \
	fi
	cmake --build build/windows-e2e -j $(JOBS) --target windows_e2e_tests
	cd build/windows-e2e && ctest --output-on-failure -j $(JOBS) -L windows
	$(MAKE) --no-print-directory windows-zip-check

windows-zip: windows
	scripts/make-windows-zip.sh build/windows $(WINDOWS_ZIP)

# The zip made twice from two builds of its own is the same, byte for byte.
windows-zip-check: packages-windows
	scripts/check-windows-zip.sh $(JOBS)
