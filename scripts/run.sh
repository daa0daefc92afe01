#!/usr/bin/env bash
# Builds captiondesk and starts it. Without --port it starts with a simulated device on COM1 and
# shows the virtual monitor, the picture that device puts on the video.
#   ./scripts/run.sh                              # simulated device on COM1 and its monitor
#   ./scripts/run.sh --port COM1=/dev/ttyUSB0     # a real device
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DTESTS=OFF -DBENCH=OFF
args=("$@")
if [[ " ${args[*]-} " != *" --port "* && " ${args[*]-} " != *" --port="* ]]; then
  args=(--simulate --monitor "${args[@]}")
fi
exec ./build/app/captiondesk "${args[@]}"
