#!/usr/bin/env bash
# Builds captiondesk and starts it. Without --port it starts with a simulated device on COM1.
#   ./scripts/run.sh                              # simulated device on COM1
#   ./scripts/run.sh --port COM1=/dev/ttyUSB0     # a real device
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DTESTS=OFF -DBENCH=OFF
args=("$@")
if [[ " ${args[*]-} " != *" --port "* && " ${args[*]-} " != *" --port="* ]]; then
  args=(--simulate "${args[@]}")
fi
exec ./build/app/captiondesk "${args[@]}"
