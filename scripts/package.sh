#!/usr/bin/env bash
# Builds the Debian package of Tillory (tillory_<version>_<arch>.deb, such as
# tillory_1.0_amd64.deb) in ./build-package, from a release build installed under
# /usr. Its library dependencies are read from the binary (dpkg-shlibdeps); the
# fonts and Qt's translations are named in cmake/desktop.cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}
bash scripts/install-deps.sh --package
# Debian's hardening flags (fortified functions, full RELRO, PIE, stack protector).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target tillory
(cd "$BUILD_DIR" && cpack -G DEB)
ls -l "$BUILD_DIR"/tillory_*.deb
