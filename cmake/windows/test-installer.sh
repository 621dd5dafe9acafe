#!/usr/bin/env bash
# The Windows installer as a user meets it, in a fresh wine prefix of its
# own: installs it silently, checks the program folder, the Start-menu
# entries (for all users) and the uninstall entry, runs the installed
# kelvane-cli.exe against the simulated hub and the demo from its Start-menu
# entry (screenshot), checks that neither the installer nor the uninstaller
# goes on while the demo runs, then uninstalls and checks that only a file
# the user added is left. Any failing step fails.
#   cmake/windows/test-installer.sh SETUP.exe PROGRAM-FOLDER LINUX-DUMP OUT-DIR
# Needs a display (run it under xvfb-run).
set -euo pipefail
setup=$(realpath "$1")
folder=$(realpath "$2")
linux_dump=$(realpath "$3")
out=$(realpath "$4")
fail() { echo "installer: FAILED: $*" >&2; exit 1; }
say() { echo "installer: $*" >&2; }

export WINEPREFIX=$out/wine-install
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w

dir="$WINEPREFIX/drive_c/Program Files/Kelvane"
win_dir='C:\Program Files\Kelvane'
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane'

start=$(date +%s)
wine "$setup" /S || fail "the silent install exited with status $?"
wineserver -w
say "installed in $(( $(date +%s) - start )) s"

# The program folder: the build's files and the uninstaller, nothing more.
[ -d "$dir" ] || fail "nothing in $win_dir"
(cd "$folder" && find . -type f | sort; echo ./uninstall.exe) | sort > "$out/expected-files"
(cd "$dir" && find . -type f | sort) > "$out/installed-files"
diff "$out/expected-files" "$out/installed-files" >&2 || fail "the installed folder differs from the program folder"
say "program folder: $(wc -l < "$out/installed-files") files as built"

# Start-menu entries for all users, none in the installing user's own menu.
for lnk in "Kelvane studio.lnk" "Kelvane studio demo.lnk"; do
  [ -f "$menu/$lnk" ] || fail "no $lnk in the all-users Start menu"
done
own=$(find "$WINEPREFIX/drive_c/users" -path "*Start Menu*" -name "Kelvane*.lnk" | head -1)
[ -z "$own" ] || fail "a shortcut in a user's own Start menu: $own"
say "Start menu: Kelvane studio and its demo, for all users"

# The uninstall entry.
wine reg query "$key" > "$out/uninstall-entry.txt" 2>/dev/null || fail "no uninstall entry $key"
tr -d '\r' < "$out/uninstall-entry.txt" > "$out/uninstall-entry"
value() { awk -v k="$1" '$1 == k { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' "$out/uninstall-entry"; }
[ "$(value DisplayName)" = "Kelvane studio" ] || fail "DisplayName is '$(value DisplayName)'"
[ "$(value InstallLocation)" = "$win_dir" ] || fail "InstallLocation is '$(value InstallLocation)'"
[ "$(value UninstallString)" = "\"$win_dir\\uninstall.exe\"" ] || fail "UninstallString is '$(value UninstallString)'"
size=$(( $(value EstimatedSize) ))
built=$(( $(du -sk --apparent-size "$folder" | cut -f1) ))
(( size > built * 9 / 10 && size < built * 11 / 10 )) || fail "EstimatedSize $size KiB, the folder is $built KiB"
say "uninstall entry: DisplayName, InstallLocation, UninstallString, EstimatedSize $size KiB"

# The installed kelvane-cli.exe: the same 2051 bytes as the Linux build's dump.
info=$(wine "$win_dir\\kelvane-cli.exe" --simulate info | tr -d '\r')
[ "$info" = V3 ] || fail "the installed kelvane-cli.exe --simulate info said '$info'"
wine "$win_dir\\kelvane-cli.exe" --simulate dump --raw > "$out/dump-installed.bin" ||
  fail "the installed kelvane-cli.exe --simulate dump --raw"
cmp "$linux_dump" "$out/dump-installed.bin" || fail "the installed dump --raw differs from Linux's"
say "installed kelvane-cli.exe: info V3, dump --raw the same 2051 bytes as on Linux"

# The demo from its Start-menu entry, until its window shows (at most 40 s).
shot=$out/installed-demo-wine.png
rm -f "$shot"
wine start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Kelvane studio demo.lnk"
for _ in $(seq 40); do
  sleep 1
  import -window root "$shot" 2>/dev/null || continue
  spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' && break
done
sleep 3  # the simulated hub connects and the full read completes
import -window root "$shot"
spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the installed demo shows nothing after 40 s"
say "installed demo from the Start menu: $shot"

# While it runs: the uninstaller and the installer refuse, leaving
# everything as it is. The uninstaller runs in place ("_?=", so that its
# status is its own), from a batch file: "_?=" takes the rest of the command
# line as it is, without the quotes wine would put around a path with spaces.
printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' "$win_dir" "$win_dir" \
  > "$WINEPREFIX/drive_c/uninstall-in-place.bat"
status=0
wine cmd /c 'C:\uninstall-in-place.bat' || status=$?
[ "$status" -eq 3 ] || fail "the uninstaller went on while the demo ran (status $status)"
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 3 ] || fail "the installer went on while the demo ran (status $status)"
(cd "$dir" && find . -type f | sort) | cmp -s - "$out/installed-files" || fail "files changed while the demo ran"
[ -f "$menu/Kelvane studio.lnk" ] || fail "the shortcut went while the demo ran"
say "installer and uninstaller refuse while the demo runs"
wineserver -k
wineserver -w
rm -f "$WINEPREFIX/drive_c/uninstall-in-place.bat"

# A file the user put in the folder stays, and with it its folder.
mkdir -p "$dir/files"
echo "the user's own" > "$dir/files/can_1.bin"
wine "$win_dir\\uninstall.exe" /S || fail "the silent uninstall exited with status $?"
wineserver -w  # the uninstaller runs on from a copy of itself
left=$(cd "$WINEPREFIX/drive_c/Program Files" && find Kelvane 2>/dev/null | sort | tr '\n' ' ')
[ "$left" = "Kelvane Kelvane/files Kelvane/files/can_1.bin " ] || fail "after uninstalling, left: $left"
for lnk in "Kelvane studio.lnk" "Kelvane studio demo.lnk"; do
  [ ! -e "$menu/$lnk" ] || fail "$lnk is left in the Start menu"
done
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
say "uninstalled: only the user's own file is left, no shortcut, no uninstall entry"
