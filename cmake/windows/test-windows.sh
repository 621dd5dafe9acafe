#!/usr/bin/env bash
# The Windows stage of ./test.sh: cross-builds the studio with mingw-w64, lays
# out the program folder, its zip and the installer, and runs what runs under
# wine: the tests, kelvane-cli against the simulated hub, and the demo in Xvfb
# with a screenshot (build/ci-win/demo-wine.png).
#
# It needs the Windows toolchain cache (cmake/windows/prepare-toolchain.sh).
# When the cache is missing it is built here only on a machine with enough
# cores to do so within CI's time; otherwise this stage says so and is skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
export KELVANE_WIN_CACHE=${KELVANE_WIN_CACHE:-/var/cache/kelvane-win}
cache=$KELVANE_WIN_CACHE
cores=$(nproc)
jobs=${KELVANE_WIN_JOBS:-$cores}
build=build/ci-win
run="$root/cmake/windows/wine-run.sh"
min_cores=8  # Qt for Windows takes about 10 minutes on 8 cores, far longer on 2

if ! bash cmake/windows/prepare-toolchain.sh --check >/dev/null; then
  if [ "$cores" -lt "$min_cores" ]; then
    echo "== Windows: SKIPPED. The Windows toolchain cache ($cache) is not prepared, and building"
    echo "   Qt for Windows on $cores cores would not fit in CI's time. Run"
    echo "   cmake/windows/prepare-toolchain.sh once on this machine; later runs then check Windows."
    exit 0
  fi
  echo "== Windows: preparing the toolchain cache in $cache (once)"
fi
bash cmake/windows/prepare-toolchain.sh

echo "== Windows cross-build (mingw-w64, Qt and hidapi from $cache)"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-posix.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKELVANE_WERROR=ON -DKELVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target kelvane_windows_folder kelvane_windows_installer
folder=$build/Kelvane
for f in kelvane.exe kelvane-demo.exe kelvane-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libhidapi.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll imageformats/qico.dll \
         images/home.png images/KELVANE.ico "files/kelvane guidebook.htm"; do
  [ -f "$folder/$f" ] || { echo "windows: the program folder lacks $f" >&2; exit 1; }
done
ls "$build"/Kelvane-*-windows-x64.zip "$build"/Kelvane-*-setup.exe

echo "== Windows tests under wine"
# Left out here: shell_tests (it drives Linux programs and /proc); the
# checks of the installed Chinese font and of caption widths (wine has
# neither Microsoft YaHei nor Windows' fonts); the udev note, the Linux
# spelling of the folders looked in, and the slot file made unwritable by
# Linux file modes. Not built for Windows: the colour-slot file tests and the
# spawn tests of kelvane-cli (this script runs the program itself below).
# wine needs a display for windows of other processes, hence Xvfb. Under
# load wine now and then hangs at a test program's exit after its cases
# passed: one more try then.
wine_skips='InstalledFonts.*:NamesPageTest.BuiltAsTheLayoutSays:AccessNoteTest.SaysWhyAndNamesTheUdevRule'
wine_skips+=':ResourceLookupText.NamesEveryFolderLookedIn:LedEditorTest.AFailedSlotWriteIsReportedAndTheSlotStaysAsShown'
# The programs' command lines are compared with Linux's line ends (Windows'
# text mode writes CR LF), and a label's redraw with the fonts of Linux.
wine_skips+=':Programs/ProgramLine.*:LabelText.AChangedTextIsDrawnAnew'
# Each run starts without the test programs' data folders (on Linux a fresh
# XDG_DATA_HOME; under wine AppData in the cached prefix).
rm -rf "$cache"/wine-prefix/drive_c/users/*/AppData/Roaming/*_tests
GTEST_FILTER="-$wine_skips" \
  xvfb-run -a -s "-screen 0 1400x900x24" \
  ctest --test-dir "$build" -j "$jobs" --timeout 120 --repeat until-pass:2 --output-on-failure -E '^shell_tests$'

echo "== kelvane-cli.exe under wine"
info=$("$run" "$folder/kelvane-cli.exe" --simulate info | tr -d '\r')
[ "$info" = V3 ] || { echo "windows: kelvane-cli info said '$info', not V3" >&2; exit 1; }
"$run" "$folder/kelvane-cli.exe" --simulate dump --raw > "$build/dump-wine.bin"
size=$(stat -c %s "$build/dump-wine.bin")
echo "dump --raw under wine: $size bytes"
[ "$size" = 2051 ] || { echo "windows: dump --raw wrote $size bytes, not 2051" >&2; exit 1; }
linux_cli=build/ci/bin/kelvane-cli
[ -x "$linux_cli" ] || { cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
                         cmake --build build/ci -j "$jobs" --target kelvane-cli; }
"$linux_cli" --simulate dump --raw > "$build/dump-linux.bin"
cmp "$build/dump-linux.bin" "$build/dump-wine.bin"
echo "dump --raw: the same 2051 bytes as on Linux"

echo "== kelvane-demo.exe under wine in Xvfb"
shot=$build/demo-wine.png
rm -f "$shot"
# On the X server, not the tests' offscreen platform (wine passes it on).
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  start=$(date +%s%N)
  KELVANE_DEMO_TIMING=1 "$1" "$2" > "$3/demo-wine.log" 2>&1 &
  demo=$!
  for _ in $(seq 1 120); do
    grep -q first-frame-epoch-ns "$3/demo-wine.log" 2>/dev/null && break
    kill -0 $demo 2>/dev/null || break
    sleep 0.5
  done
  first=$(sed -n "s/.*first-frame-epoch-ns \([0-9]*\).*/\1/p" "$3/demo-wine.log" | head -1)
  [ -n "$first" ] && echo "demo under wine: first frame after $(( (first - start) / 1000000 )) ms"
  sleep 4  # the simulated hub connects and the full read completes
  import -window root "$4"
  kill $demo 2>/dev/null || true
  wait $demo 2>/dev/null || true
' _ "$run" "$folder/kelvane-demo.exe" "$build" "$shot"
WINEPREFIX=$cache/wine-prefix wineserver -k 2>/dev/null || true
[ -s "$shot" ] || { echo "windows: no screenshot of the demo" >&2; cat "$build/demo-wine.log" >&2; exit 1; }
echo "screenshot: $shot"
