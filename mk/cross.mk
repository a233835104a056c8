# The ARM builds (Raspberry Pi OS and Debian arm64 and armhf), cross-built
# with Debian's cross toolchains and tested under qemu-user on this machine.
#
#   make cross-check ARCH=arm64|armhf   the unit tests cross-built (linked statically) and
#                                       run under qemu-user; this machine's end-to-end tests
#                                       of the file listing, the start-up and the screen run
#                                       against the cross-built program; the differential
#                                       test of its listings against this machine's
#   make package ARCH=arm64|armhf       build/package-ARCH/kestrane_<version>_ARCH.deb,
#                                       cross-built by dpkg-buildpackage -a ARCH
#   make package-check ARCH=arm64|armhf the package test of that package
#   make cross-test                     all of these for both architectures, then the
#                                       listings of amd64, arm64 and armhf compared (the
#                                       last step of `make test`)
#
# What they need is installed on demand (scripts/ensure-cross-packages.sh).
# qemu-user-static is run directly, without binfmt registration: a test
# program is linked statically and run without -L, so that every absolute
# path it looks up is this machine's own; the packaged, dynamically linked
# program runs with the architecture's own libraries, installed beside this
# machine's, also without -L.
# The toolchains and emulators of each architecture are named in
# cmake/toolchains/ARCH.cmake.
CROSS_ARCHES := arm64 armhf
CROSS_BUILD = build/cross-$(ARCH)
# The end-to-end tests that run against a cross-built program.
CROSS_E2E_TESTS := ^(FileListingTest|FailureMessageTest|StartupTest|ScreenListingTest)\.
# Left out under emulation: qemu-user runs posix_spawn's vfork as a fork,
# so a spooler that cannot be executed is reported by the child's exit
# status instead of by posix_spawn itself.
CROSS_UNIT_EMULATION_GAPS := ^LpPrinterTest\.ASpoolerThatFailsGivesTheFaultOfItsStage$$

.PHONY: cross-check cross-test packages-cross cross-arch-known

cross-arch-known:
	@case " $(CROSS_ARCHES) " in *" $(ARCH) "*) ;; \
	  *) echo "ARCH is one of: $(CROSS_ARCHES) (not '$(ARCH)')" >&2; exit 2;; esac

packages-cross: cross-arch-known packages-build
	@scripts/ensure-cross-packages.sh $(ARCH)

# The cross build tree is configured again only when it is missing.
cross-check: packages-cross asan
	@if [ ! -f $(CROSS_BUILD)/build.ninja ]; then \
	  set -x; cmake -S . -B $(CROSS_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/$(ARCH).cmake \
	    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRANE_WERROR=ON -DCMAKE_EXE_LINKER_FLAGS=-static; \
	fi
	cmake --build $(CROSS_BUILD) -j $(JOBS)
	cd $(CROSS_BUILD) && ctest --output-on-failure -j $(JOBS) -E '$(CROSS_UNIT_EMULATION_GAPS)'
	cd build/asan && KESTRANE_E2E_PROGRAM=$(CURDIR)/$(CROSS_BUILD)/kestrane-emulated \
	  ctest --output-on-failure -j $(JOBS) -R '$(CROSS_E2E_TESTS)'
	sh tests/cross/same_listing_everywhere.sh $(CROSS_BUILD)/same-listing build/asan/kestrane-board \
	  build/asan/kestrane $(CROSS_BUILD)/kestrane-emulated

# Both architectures, tests and packages; then the listings of all three
# side by side.
cross-test:
	@for arch in $(CROSS_ARCHES); do \
	  $(MAKE) --no-print-directory cross-check package-check ARCH=$$arch || exit 1; \
	done
	sh tests/cross/same_listing_everywhere.sh build/cross-same-listing build/asan/kestrane-board build/asan/kestrane \
	  $(foreach arch,$(CROSS_ARCHES),build/cross-$(arch)/kestrane-emulated)
