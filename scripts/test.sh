#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: once by the
# machine's clock, then twice more under faketime in other years (the last day of
# February of a later year, and the last seconds of a 31 December), so that a
# test which passes only today fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
REQUIRE_TESTS=ON bash scripts/build.sh
cd "${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)"
# libfaketime is preloaded directly: the faketime wrapper needs a writable
# /dev/shm, which a bare chroot lacks. Each test starts at that time and its clock
# runs on from there. File times stay the real clock's (NO_FAKE_STAT): faketime
# shifts what stat reads but not what a copy that keeps a file's times writes back.
faketime_lib=$(dpkg -L libfaketime | grep '/libfaketime\.so\.1$' | head -n 1)
# The first of these runs also has the C library write numbers as German does
# (LC_NUMERIC, with a decimal comma), as Qt sets it on a German desktop.
numbers=de_DE.UTF-8
for when in "2031-02-28 12:00:00" "2030-12-31 23:59:40"; do
  echo "Tests again, the clock set to $when${numbers:+, numbers written as $numbers writes them}"
  LC_NUMERIC=${numbers:-C} LD_PRELOAD="$faketime_lib" FAKETIME="@$when" NO_FAKE_STAT=1 \
    ctest --output-on-failure -j"$(nproc)"
  numbers=
done
