#!/usr/bin/env bash
# Configures and builds Tillory into ./build (the folder can be changed with BUILD_DIR).
# REQUIRE_TESTS=ON stops the configuration when a library the tests need is missing;
# otherwise the tests are left out with a message naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DTILLORY_REQUIRE_TESTS=${REQUIRE_TESTS:-OFF}
cmake --build "$BUILD_DIR" -j"$(nproc)" "$@"
