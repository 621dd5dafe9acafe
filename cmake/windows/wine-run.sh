#!/bin/sh
# Runs a program of the Windows cross-build under wine, with the DLLs of the
# toolchain cache (Qt, hidapi) and of mingw-w64 on its path.
#   cmake/windows/wine-run.sh PROGRAM.exe [ARGS...]
# The wine prefix is $WINEPREFIX, by default one of the user's own in
# ~/.local/share/kelvane-wine, made on first use (the shared cache holds none:
# CI runs its tests in a prefix of the build tree).
cache=${KELVANE_WIN_CACHE:-/var/cache/kelvane-win}
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPREFIX=${WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/kelvane-wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and wine would offer to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# KELVANE_WIN_HIDAPI_DIR: another libhidapi.dll's folder (the wine-hid tier's).
export WINEPATH="Z:$cache/qt/bin;Z:${KELVANE_WIN_HIDAPI_DIR:-$cache/hidapi/bin};Z:$gcc_dir;Z:/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$cache/qt/plugins"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
exec wine "$@"
