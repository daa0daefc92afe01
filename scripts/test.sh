#!/usr/bin/env bash
# Builds captiondesk with every test and runs them all; then builds again with AddressSanitizer and
# UBSan and runs every test program once more.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DTESTS=ON -DBENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug ./scripts/build.sh -DTESTS=ON -DBENCH=OFF -DSANITIZE=ON
  # Every test program, the windows and the script runs included. Leaks inside the system's font
  # and graphics libraries are theirs, not ours: tests/lsan.supp names them.
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j2
fi
