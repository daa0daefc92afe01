#!/usr/bin/env bash
# Installs what captiondesk needs to build, run and test on a Debian 12 machine.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  libqt6sql6-sqlite       # the history and rundown database (Qt's QSQLITE driver)
  tzdata                  # time zones for the schedule (its tests use Europe/Berlin's DST days)
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-wqy-zenhei
  qt6-translations-l10n   # Qt's own buttons and dialogs in Chinese
  ser2net                 # a real network serial server for the RFC 2217 tests
  desktop-file-utils      # checks the installed desktop entry
  dpkg-dev file           # the Debian package: its dependencies from the libraries it links
  appstream               # checks the package's metainfo
  qt6-httpserver-dev libqrencode-dev  # the network API and guest page, and its QR code
  chromium                # the guest page's test in a real browser
)
# The browser test's driver (puppeteer-core) comes from npm. Debian has node and npm as two packages;
# a node from elsewhere (NodeSource) brings its own npm and must not get Debian's beside it.
if ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
