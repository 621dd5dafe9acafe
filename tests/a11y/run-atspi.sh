#!/usr/bin/env bash
# The screen-reader tier: a D-Bus session bus and an AT-SPI bus of its own,
# an X server (Xvfb), and the AT-SPI client (atspi_walk.py) that starts the
# studio on them, walks its tree, acts through AT-SPI and checks what the
# simulated hub received. Exit 77 (skipped) only when a program it needs is
# not installed; every step has a time limit, and it stops what it started.
#   run-atspi.sh STUDIO CLIENT
set -uo pipefail
studio=$1 client=$2

skip() { echo "a11y: skipped: $1 (cmake/install-deps.sh test installs it)"; exit 77; }

# at-spi-bus-launcher is not on PATH: ask dpkg where at-spi2-core put it.
launcher=""
if command -v dpkg >/dev/null; then
  launcher=$(dpkg -L at-spi2-core 2>/dev/null | grep '/at-spi-bus-launcher$' | head -n 1)
fi
for candidate in "$launcher" /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then launcher=$candidate; break; fi
  launcher=""
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher (at-spi2-core) not found"
command -v dbus-daemon >/dev/null || skip "dbus-daemon (dbus-daemon) not found"
command -v Xvfb >/dev/null || skip "Xvfb (xvfb) not found"
# Debian's python3, where python3-pyatspi lives (a python of its own on PATH may lack it).
python=""
for candidate in /usr/bin/python3 "$(command -v python3 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ] && "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
    python=$candidate; break
  fi
done
[ -n "$python" ] || skip "python3 with pyatspi (python3-pyatspi, gir1.2-atspi-2.0) not found"

work=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-a11y.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    # The launcher's own bus goes with it.
    pkill -TERM -P "$pid" 2>/dev/null
    kill -TERM "$pid" 2>/dev/null
  done
  sleep 0.2
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A home of its own: the buses' sockets, the studio's settings and data.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/run/bus" --print-address=3 \
  3>"$work/bus-address" 2>"$work/dbus.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus-address" ] && break; sleep 0.05; done
[ -s "$work/bus-address" ] || { echo "a11y: the session bus did not start"; cat "$work/dbus.log"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")

"$launcher" --launch-immediately 2>"$work/launcher.log" &
pids+=($!)

Xvfb -displayfd 4 -screen 0 1400x900x24 -nolisten tcp 4>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "a11y: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

# The AT-SPI bus is ready once the launcher answers with its address.
for _ in $(seq 100); do
  timeout 2 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 && break
  sleep 0.05
done

# Qt reads the tree out to the AT-SPI bus once it is asked to.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb
timeout -k 5 60 "$python" "$client" "$studio"
status=$?
if [ $status -ne 0 ]; then
  echo "a11y: the client ended with status $status"
  for log in launcher xvfb; do [ -s "$work/$log.log" ] && { echo "--- $log"; tail -n 20 "$work/$log.log"; }; done
fi
exit $status
