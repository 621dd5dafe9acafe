#!/usr/bin/env bash
# Runs a Windows program of the cross-build under wine for the wine-hid tier:
# in the tier's own prefix ($KELVANE_WINEHID_PREFIX, winebus's hidraw backend
# on), with the tier's libhidapi.dll (hidapi-wine in the toolchain cache), and
# with wine started afresh, so that its HID stack finds the emulated node of
# the winehid_bridge it runs under.
#   winehid-run.sh PROGRAM.exe [ARGS...]
#   winehid-run.sh --cli kelvane-cli.exe   info, and dump --raw against the hub's image
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${KELVANE_WIN_CACHE:-/var/cache/kelvane-win}
export WINEPREFIX="${KELVANE_WINEHID_PREFIX:?set KELVANE_WINEHID_PREFIX}"
export KELVANE_WIN_HIDAPI_DIR="$cache/hidapi-wine/bin"
export WINEDEBUG=-all
# A wine left running from before would not see this bridge's node.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
if [ ! -f "$WINEPREFIX/.kelvane-winehid" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # winebus looks at hidraw nodes only with its SDL backend off.
  wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.kelvane-winehid"
fi

status=0
if [ "$1" = --cli ]; then
  cli=$2
  out=$(mktemp -d)
  info=$("$here/wine-run.sh" "$cli" info | tr -d '\r') || status=$?
  if [ "$info" != V3 ]; then echo "winehid: kelvane-cli.exe info said '$info' (status $status)" >&2; status=1; fi
  "$here/wine-run.sh" "$cli" dump --raw > "$out/dump.bin" || status=$?
  echo image > "$KELVANE_WINEHID_CONTROL/request"
  while [ -e "$KELVANE_WINEHID_CONTROL/request" ]; do sleep 0.05; done
  # As the full read leaves them: the serial number (1..8) and the last two bytes are the hub's own.
  part() { head -c 1 "$1"; tail -c +10 "$1" | head -c 2040; }
  if [ "$(stat -c %s "$out/dump.bin")" != 2051 ] ||
     ! part "$out/dump.bin" | cmp -s - <(part "$KELVANE_WINEHID_CONTROL/image.bin"); then
    echo "winehid: dump --raw ($(stat -c %s "$out/dump.bin") bytes) differs from the hub's image" >&2
    status=1
  else
    echo "winehid: kelvane-cli.exe info V3; dump --raw equals the hub's image"
  fi
  rm -rf "$out"
else
  "$here/wine-run.sh" "$@" || status=$?
fi
wineserver -k 2>/dev/null || true
exit $status
