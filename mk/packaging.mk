# Installing and packaging.
#
#   make install [PREFIX=/usr/local] [DESTDIR=]   the release build, installed
#                                                 under $(DESTDIR)$(PREFIX)
#   make uninstall [DESTDIR=]                     removes what the last make install put there
#   make package                                  build/package/kestrane_<version>_<arch>.deb,
#                                                 built by dpkg-buildpackage from debian/
#                                                 (ARCH=arm64 or armhf: cross-built, mk/cross.mk)
#   make autopkgtest                              the package's autopkgtests against that .deb
#   make package-clean-root                       builds the package in a fresh Debian 12 root
#                                                 (mmdebstrap; needs the network)
#   make package-check                            the package test of `make test`: builds the
#                                                 package twice and runs lintian, hardening-check,
#                                                 blhc, the byte-for-byte comparison and the
#                                                 autopkgtests (ARCH=arm64 or armhf: of the
#                                                 cross-built package, run under emulation)
PREFIX ?= /usr/local
DESTDIR ?=
# dpkg-buildpackage and its build dependencies (debian/control's
# Build-Depends: cmake, debhelper, ninja-build, groff-base; build-essential
# for the compiler); the package test also needs lintian, hardening-check
# (devscripts) and blhc.
PACKAGE_PACKAGES := build-essential dpkg-dev debhelper groff-base
PACKAGE_TEST_PACKAGES := lintian devscripts blhc
TEST_PACKAGES += $(PACKAGE_PACKAGES) $(PACKAGE_TEST_PACKAGES)
CLEAN_ROOT_PACKAGES := mmdebstrap
# (in braces: make would take the parentheses of the pattern for its own)
PACKAGE_VERSION := ${shell sed -n '1s/^kestrane (\([^)]*\)).*/\1/p' debian/changelog}

.PHONY: install uninstall package packages-package packages-package-test autopkgtest package-check \
        package-clean-root

# ARCH names the architecture to build for, this machine's when empty. It is
# taken from the command line only: an ARCH in the environment, which some
# systems set to their own name for it, is not.
ARCH :=
PACKAGE_ARCH_SUFFIX = $(if $(ARCH),-$(ARCH))

packages-package: packages-build $(if $(ARCH),packages-cross)
	@scripts/ensure-packages.sh $(PACKAGE_PACKAGES)

packages-package-test: packages-package
	@scripts/ensure-packages.sh $(PACKAGE_TEST_PACKAGES)

# The release build is configured again only when its prefix is another, so
# that `make release && sudo make install` leaves the build tree as it was.
install: packages-build
	@if ! grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' build/release/CMakeCache.txt 2>/dev/null || \
	    [ ! -f build/release/build.ninja ]; then \
	  set -x; cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF \
	    -DCMAKE_INSTALL_PREFIX="$(PREFIX)"; \
	fi
	cmake --build build/release -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/release

# The manifest of the last install lists its files without DESTDIR.
uninstall:
	@if [ -f build/release/install_manifest.txt ]; then \
	  while IFS= read -r f || [ -n "$$f" ]; do \
	    echo "rm -f $(DESTDIR)$$f"; rm -f "$(DESTDIR)$$f"; \
	    case "$$f" in */doc/kestrane/*) rmdir "$(DESTDIR)$${f%/*}" 2>/dev/null || true;; esac; \
	  done < build/release/install_manifest.txt; \
	else echo "Nothing was installed from build/release."; fi

# dpkg-buildpackage -us -uc -b, run in a copy of the tree under
# build/package, so the package and everything else it writes stay there.
package: packages-package
	scripts/build-package.sh build/package$(PACKAGE_ARCH_SUFFIX) $(JOBS) binary $(ARCH)

# The autopkgtests against the package `make package` built, unpacked into a
# scratch root (the machine's own packages are left as they are).
autopkgtest:
	@[ -f build/package/kestrane_$(PACKAGE_VERSION)_$$(dpkg --print-architecture).deb ] || \
	  { echo "No package to test: run make package first." >&2; exit 1; }
	sh tests/packaging/run_autopkgtests.sh \
	  build/package/kestrane_$(PACKAGE_VERSION)_$$(dpkg --print-architecture).deb .

# For this machine's architecture it also holds the package's program against
# the one `make bench` measures (mk/benchmarks.mk).
package-check: packages-package-test $(if $(ARCH),,bench-build)
	$(if $(ARCH),,KESTRANE_BENCH_PROGRAM=$(CURDIR)/$(BENCH_BUILD)/kestrane) \
	  sh tests/packaging/check_package.sh build/package-check$(PACKAGE_ARCH_SUFFIX) $(JOBS) $(ARCH)

# Build-Depends are complete: the package builds in a root that holds only
# Debian's essential packages, build-essential, apt and what they name.
package-clean-root:
	@scripts/ensure-packages.sh $(CLEAN_ROOT_PACKAGES)
	sh tests/packaging/build_in_clean_root.sh build/clean-root
