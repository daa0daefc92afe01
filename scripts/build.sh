#!/usr/bin/env bash
# Configures and builds captiondesk into build/ (or $BUILD_DIR), installing what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DWERROR=ON "$@"
cmake --build "$build_dir" -j2
