#!/usr/bin/env bash
# Installs the game into a temporary prefix, moves the prefix, starts the moved
# game offscreen and checks that its window came up and its world loaded from
# the moved tree, not from the source or build folders.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
test -f "$tmp/moved/share/applications/vorn-vovaz.desktop"
test -s "$tmp/moved/share/icons/hicolor/256x256/apps/vorn-vovaz.png"
test -s "$tmp/moved/share/vorn_vovaz/data/audio/bgm/home.wav"
test -s "$tmp/moved/share/vorn_vovaz/assets/ui/panel_brown.png"
out="$(HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" QT_QPA_PLATFORM=offscreen \
       timeout 60 "$tmp/moved/bin/vorn" --first-frame-probe 2>/dev/null)"
echo "$out"
grep -q "^first-frame " <<<"$out"
grep -q "root=$tmp/moved/share/vorn_vovaz" <<<"$out"
grep -q "^loaded error=none" <<<"$out"
# Nothing was written into the installed tree.
test -z "$(find "$tmp/moved" -newer "$tmp/moved/bin/vorn" -type f -name '*.json' -path '*preferences*')"
