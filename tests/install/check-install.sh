#!/usr/bin/env bash
# Installs a build into a temporary prefix as `cmake --install` would for all users, checks that the
# tree holds what the desktop and the operators need, and starts the installed program from it in
# script mode with a home of its own.
#   check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

for f in bin/captiondesk bin/captiondesk-sim; do
  [ -x "$prefix/$f" ] && ok || fail "$f is not an installed program"
done
expected=(
  share/applications/captiondesk.desktop
  share/icons/hicolor/scalable/apps/captiondesk.svg
  share/man/man1/captiondesk.1
  share/man/man1/captiondesk-sim.1
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/captiondesk.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] && ok || fail "$f is missing"
done
[ -d "$prefix/share/captiondesk" ] && ok || fail "share/captiondesk is missing"
# Every help text of the source tree, when it has them.
help_texts=("$source"/help/*_readme.txt)
if [ -e "${help_texts[0]}" ]; then
  for f in "${help_texts[@]}"; do
    [ -s "$prefix/share/captiondesk/help/$(basename "$f")" ] && ok || fail "help/$(basename "$f") is not installed"
  done
fi

# What software centres show of the program.
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ -s "${metainfo[0]}" ] && ok || fail "share/metainfo/*.metainfo.xml is missing"
if command -v appstreamcli >/dev/null && [ -s "${metainfo[0]}" ]; then
  appstreamcli validate --no-net "${metainfo[0]}" >/dev/null && ok || fail "appstreamcli validate ${metainfo[0]}"
fi

# The desk without a screen as a system service.
unit=$prefix/lib/systemd/system/captiondesk.service
[ -s "$unit" ] && ok || fail "lib/systemd/system/captiondesk.service is missing"
grep -q '^ExecStart=/usr/bin/captiondesk --headless ' "$unit" && grep -q '^KillSignal=SIGTERM$' "$unit" && ok ||
  fail "the service does not start the program without a screen or stop it with SIGTERM"

desktop=$prefix/share/applications/captiondesk.desktop
grep -q '^Name=' "$desktop" && grep -q '^Name\[zh_CN\]=' "$desktop" && ok || fail "the desktop entry lacks its English or Chinese name"
grep -q '^Icon=captiondesk$' "$desktop" && grep -q '^Exec=captiondesk$' "$desktop" && ok || fail "the desktop entry's Icon or Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" && ok || fail "desktop-file-validate"
fi
for size in 16 48 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/captiondesk.png
  # PNG header, then the IHDR width and height as 32-bit big-endian numbers.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] && ok || fail "$png is $dims"
done
if command -v man >/dev/null; then
  for page in captiondesk captiondesk-sim; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] && ok || fail "man page $page: $warnings"
  done
fi

# The installed program in script mode: its files go to the user's data folder, not the prefix.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
transcript=$(printf 'choose Combo1 0\nshow Combo1\nshow Command10\n' | "$prefix/bin/captiondesk" --script - 2>"$tmp/stderr") \
  && ok || { fail "the installed program exited with $?"; cat "$tmp/stderr"; }
grep -q '^show Combo1 text="关闭" index=0 count=13' <<<"$transcript" && ok || fail "transcript: $transcript"
grep -q '^show Command10 caption="串口选择"' <<<"$transcript" && ok || fail "transcript: $transcript"
[ "$(cat "$XDG_DATA_HOME/captiondesk/savefiles/COM.TXT" 2>/dev/null)" = 0 ] && ok \
  || fail "COM.TXT is not in the per-user data folder"
[ ! -e "$prefix/bin/savefiles" ] && ok || fail "the program wrote into its installed folder"
# The installed program finds its help texts beside its bin folder.
if [ -e "${help_texts[0]}" ]; then
  shown=$(printf 'click Command4\nshow Form2.RichTextBox1\n' | "$prefix/bin/captiondesk" --script - 2>>"$tmp/stderr" \
    | grep '^show Form2.RichTextBox1 text=' || true)
  [ -n "$shown" ] && ! grep -q '帮助文件未找到' <<<"$shown" && ok || fail "the installed program's help: $shown"
fi
"$prefix/bin/captiondesk-sim" --help >/dev/null 2>&1 && ok || fail "captiondesk-sim --help"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
