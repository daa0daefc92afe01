#!/usr/bin/env bash
# Builds captiondesk with every test and runs them all; then runs the unit tests again under
# AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DTESTS=ON -DBENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug ./scripts/build.sh -DTESTS=ON -DBENCH=OFF -DSANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j2 -R '^(link|records|sim|imaging|send|device)_'
fi
