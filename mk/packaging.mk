# Installing and packaging.
#
#   make install [PREFIX=/usr/local] [DESTDIR=]   the release build, installed
#                                                 under $(DESTDIR)$(PREFIX)
#   make uninstall [DESTDIR=]                     removes what the last make install put there
#   make package                                  build/package/kestrane_<version>_<arch>.deb
PREFIX ?= /usr/local
DESTDIR ?=
# dpkg-shlibdeps (dpkg-dev) fills in the package's dependencies, for
# `make package` and for the package test of `make test`; CPack finds the
# programs to look at with file(1).
PACKAGE_PACKAGES := dpkg-dev file
TEST_PACKAGES += $(PACKAGE_PACKAGES)

.PHONY: install uninstall package packages-package

packages-package: packages-build
	@scripts/ensure-packages.sh $(PACKAGE_PACKAGES)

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

package: packages-package
	cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build build/package -j $(JOBS)
	rm -f build/package/kestrane_*.deb
	cd build/package && cpack -G DEB --config CPackConfig.cmake -B .
	@ls build/package/kestrane_*.deb
