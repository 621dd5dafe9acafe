#!/bin/sh
# Runs a program of the Windows cross-build under wine, with the DLLs of the
# toolchain cache (Qt, hidapi) and of mingw-w64 on its path.
#   cmake/windows/wine-run.sh PROGRAM.exe [ARGS...]
# The wine prefix lives in the cache (KELVANE_WIN_CACHE), made on first use.
cache=${KELVANE_WIN_CACHE:-/var/cache/kelvane-win}
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
export WINEPREFIX=${WINEPREFIX:-$cache/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and wine would offer to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPATH="Z:$cache/qt/bin;Z:$cache/hidapi/bin;Z:$gcc_dir;Z:/usr/x86_64-w64-mingw32/lib"
export QT_PLUGIN_PATH="Z:$cache/qt/plugins"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
exec wine "$@"
