#!/usr/bin/env bash
# Makes the Debian package of a build, installs it with apt as an operator would, checks what it
# put where, runs the installed program (script mode, and --version with no display), and removes
# it again. Installing into the machine needs root: anyone else skips (77). A captiondesk package
# that was installed before the test is left alone (skipped as well).
#   check-package.sh BUILD_DIR
set -euo pipefail
build=$1
skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in cpack apt-get dpkg-deb dpkg-shlibdeps appstreamcli; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs it)"
done
if dpkg-query -W -f='${Status}' captiondesk 2>/dev/null | grep -q 'install ok installed'; then
  skip "a captiondesk package is installed on this machine; the test does not replace it"
fi

tmp=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=120 captiondesk >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log"; exit 1; }
debs=("$tmp"/package/captiondesk_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "no captiondesk_VERSION_amd64.deb:"; ls "$tmp/package"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "captiondesk_${version}_amd64.deb" ] && ok || fail "package file name $(basename "$deb")"

# Its dependencies come from the libraries the programs link, a Chinese font beside them.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  grep -q "\b$lib\b" <<<"$depends" && ok || fail "Depends lacks $lib: $depends"
done
grep -q 'fonts-wqy-zenhei' <<<"$depends" && ok || fail "Depends lacks a Chinese font: $depends"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/captiondesk /usr/bin/captiondesk-sim
  /usr/share/applications/captiondesk.desktop
  /usr/share/icons/hicolor/scalable/apps/captiondesk.svg
  /usr/share/icons/hicolor/48x48/apps/captiondesk.png
  /usr/share/man/man1/captiondesk.1 /usr/share/man/man1/captiondesk-sim.1
  /usr/share/captiondesk/help/other_readme.txt
)
for f in "${expected[@]}"; do
  grep -qx "$f" <<<"$contents" && ok || fail "the package lacks $f"
done
grep -q '^/usr/share/metainfo/.*\.metainfo\.xml$' <<<"$contents" && ok || fail "the package lacks its metainfo"

# As the operator installs it: apt resolves what it depends on.
DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=120 "$deb" >"$tmp/apt.log" 2>&1 \
  || { cat "$tmp/apt.log"; exit 1; }
installed=1
[ -x /usr/bin/captiondesk ] && ok || fail "/usr/bin/captiondesk is not installed"
for metainfo in /usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 && ok \
    || { fail "appstreamcli validate $metainfo"; cat "$tmp/appstream.log"; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/captiondesk.desktop && ok || fail "desktop-file-validate"
fi

# The installed program: --version on a console with no display, then the window in script mode
# with a home of its own; it finds its help under /usr/share.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= /usr/bin/captiondesk --version)" = "captiondesk $version" ] \
  && ok || fail "captiondesk --version without a display"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
transcript=$(printf 'show Command10\nclick Command4\nshow Form2.RichTextBox1\n' | /usr/bin/captiondesk --script - 2>"$tmp/stderr") \
  || { fail "the installed program exited with $?"; cat "$tmp/stderr"; }
grep -q '^show Command10 caption="串口选择"' <<<"$transcript" && ok || fail "transcript: $transcript"
shown=$(grep '^show Form2.RichTextBox1 text=' <<<"$transcript" || true)
[ -n "$shown" ] && ! grep -q '帮助文件未找到' <<<"$shown" && ok || fail "the installed program's help: $shown"
[ -f "$XDG_DATA_HOME/captiondesk/savefiles/BTL.TXT" ] && ok || fail "no settings in the per-user data folder"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -o DPkg::Lock::Timeout=120 captiondesk >"$tmp/remove.log" 2>&1 \
  && ok || { fail "apt-get remove"; cat "$tmp/remove.log"; }
installed=0
[ ! -e /usr/bin/captiondesk ] && [ ! -e /usr/share/captiondesk/help/other_readme.txt ] && ok \
  || fail "files left after removal"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
