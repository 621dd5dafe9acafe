#!/usr/bin/env bash
# The Windows stage of ./test.sh: cross-builds the studio with mingw-w64, lays
# out the program folder, its zip and the installer, and runs what runs under
# wine: the tests, kelvane-cli against the simulated hub, and the demo in Xvfb
# with a screenshot (build/ci-win/demo-wine.png); then the installer in a
# fresh prefix (cmake/windows/test-installer.sh).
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
# The tests' wine prefix, in the build tree: made once, reused by later runs.
export WINEPREFIX=$root/$build/wine-prefix
# wine turns Windows file names into Linux ones with the locale's character
# set: names in any script (the tests' "José/Zoë-方") need a UTF-8 locale,
# whatever the calling environment has.
export LC_ALL=C.UTF-8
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

# The Linux tree's programs this stage compares with and runs the wine-hid
# tier under (./test.sh has built them in build/ci).
linux_cli=build/ci/bin/kelvane-cli
bridge=build/ci/bin/winehid_bridge
if [ ! -x "$linux_cli" ] || [ ! -x "$bridge" ]; then
  cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/ci -j "$jobs" --target kelvane-cli
  cmake --build build/ci -j "$jobs" --target winehid_bridge 2>/dev/null || true  # needs umockdev
fi
winehid=()
[ -x "$bridge" ] && winehid=(-DKELVANE_WINEHID_BRIDGE="$root/$bridge")

echo "== Windows cross-build (mingw-w64, Qt and hidapi from $cache)"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-posix.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKELVANE_WERROR=ON "${winehid[@]}" >/dev/null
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
# Linux file modes. Not built for Windows: the colour-slot file tests.
# wine needs a display for windows of other processes, hence Xvfb. Under
# load wine now and then hangs at a test program's exit after its cases
# passed: one more try then.
wine_skips='InstalledFonts.*:NamesPageTest.BuiltAsTheLayoutSays:AccessNoteTest.EachCaseHasItsHeadingItsAdviceAndItsCommand'
# The udev rule's folders and commands are Linux's.
wine_skips+=':AccessHint.FindsTheInstalledRuleAndTheShippedCopy'
# The texts' check runs the build machine's lupdate, a Linux program.
wine_skips+=':Language.EveryTextOfTheCodeHasItsChinese'
wine_skips+=':ResourceLookupText.NamesEveryFolderLookedIn:LedEditorTest.AFailedSlotWriteIsReportedAndTheSlotStaysAsShown'
# The programs' command lines are compared with Linux's line ends (Windows'
# text mode writes CR LF), and a label's redraw with the fonts of Linux.
wine_skips+=':Programs/ProgramLine.*:LabelText.AChangedTextIsDrawnAnew'
# Each run starts without the test programs' data folders (on Linux a fresh
# XDG_DATA_HOME; under wine AppData in the prefix).
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/*_tests
# The prefix is made once, before the tests share it.
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1; wineserver -w; }
GTEST_FILTER="-$wine_skips" \
  xvfb-run -a -s "-screen 0 1400x900x24" \
  ctest --test-dir "$build" -j "$jobs" --timeout 120 --repeat until-pass:2 --output-on-failure \
    -E '^shell_tests$' -LE winehid

echo "== The wine-hid tier: hidapi's Windows backend through wine's HID stack to an emulated hub"
if [ ${#winehid[@]} -eq 0 ]; then
  echo "windows: winehid_bridge was not built (umockdev missing): the wine-hid tier is not run" >&2
  exit 1
fi
# A loaded machine slows wine's HID stack past a read's deadline now and
# then (the first read after wine starts its devices): one more try then.
xvfb-run -a -s "-screen 0 1400x900x24" \
  ctest --test-dir "$build" --timeout 300 --output-on-failure --repeat until-pass:2 -L winehid
# The studio itself on the emulated hub, through wine's HID stack: the
# build's own, as the program folder holds the shipped libhidapi.dll.
shot=$build/studio-winehid.png
rm -f "$shot"
env -u QT_QPA_PLATFORM KELVANE_WINEHID_PREFIX="$root/$build/winehid-prefix" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$bridge" bash -c '
    "$1" "$2" > "$3/studio-winehid.log" 2>&1 & studio=$!
    sleep 20  # wine starts afresh; the studio connects and makes its full read
    import -window root "$4"
    kill -0 $studio 2>/dev/null || { echo "windows: the studio under wine-hid ended early" >&2; exit 1; }
    WINEPREFIX=$KELVANE_WINEHID_PREFIX wineserver -k
    wait $studio 2>/dev/null || true
  ' _ "$root/cmake/windows/winehid-run.sh" "$root/$build/bin/kelvane.exe" "$build" "$shot" ||
  { cat "$build/studio-winehid.log" >&2; exit 1; }
echo "screenshot: $shot"

echo "== kelvane-cli.exe under wine"
info=$("$run" "$folder/kelvane-cli.exe" --simulate info | tr -d '\r')
[ "$info" = V3 ] || { echo "windows: kelvane-cli info said '$info', not V3" >&2; exit 1; }
"$run" "$folder/kelvane-cli.exe" --simulate dump --raw > "$build/dump-wine.bin"
size=$(stat -c %s "$build/dump-wine.bin")
echo "dump --raw under wine: $size bytes"
[ "$size" = 2051 ] || { echo "windows: dump --raw wrote $size bytes, not 2051" >&2; exit 1; }
"$linux_cli" --simulate dump --raw > "$build/dump-linux.bin"
cmp "$build/dump-linux.bin" "$build/dump-wine.bin"
echo "dump --raw: the same 2051 bytes as on Linux"

echo "== kelvane-demo.exe under wine in Xvfb"
shot=$build/demo-wine.png
rm -f "$shot"
# A wine started without a display (the kelvane-cli.exe runs above) keeps
# its desktop without one, and the demo's window would be drawn nowhere.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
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
  kill -0 $demo 2>/dev/null || { echo "windows: the demo ended before its screenshot" >&2; exit 1; }
  kill $demo 2>/dev/null || true
  wait $demo 2>/dev/null || true
' _ "$run" "$folder/kelvane-demo.exe" "$build" "$shot" ||
  { cat "$build/demo-wine.log" >&2; exit 1; }
wineserver -k 2>/dev/null || true
[ -s "$shot" ] || { echo "windows: no screenshot of the demo" >&2; cat "$build/demo-wine.log" >&2; exit 1; }
spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' ||
  { echo "windows: the demo's screenshot is blank" >&2; cat "$build/demo-wine.log" >&2; exit 1; }
echo "screenshot: $shot"

echo "== The installer, silently, in a fresh wine prefix (installed, run, refused while running, removed)"
setups=("$build"/Kelvane-*-setup.exe)
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1400x900x24" \
  bash cmake/windows/test-installer.sh "${setups[0]}" "$folder" "$build/dump-linux.bin" "$build"
