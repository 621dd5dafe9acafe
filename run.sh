#!/usr/bin/env bash
# Builds the studio and starts the demo: the studio itself against the
# simulated hub. Without a display it runs under Xvfb for a few seconds and
# saves a screenshot to build/run/screenshot.png.
#   ./run.sh [demo options]   the demo (see kelvane-demo --help)
#   ./run.sh --studio         the studio proper, talking to a real hub
set -euo pipefail
cd "$(dirname "$0")"
bash cmake/install-deps.sh run
# Only the programs: no tests, no benchmarks.
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_BENCH=OFF -DKELVANE_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target kelvane kelvane-demo kelvane-cli

# Qt wants a private runtime folder; a bare session (ssh, a container) has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/kelvane-runtime-$(id -u)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi

program=build/run/bin/kelvane-demo
if [ "${1:-}" = "--studio" ]; then
  program=build/run/bin/kelvane
  shift
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

echo "run: no display; running under Xvfb and saving build/run/screenshot.png" >&2
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  "$0" "$@" & pid=$!
  sleep "${KELVANE_SHOT_DELAY:-4}"
  import -window root build/run/screenshot.png
  kill $pid; wait $pid 2>/dev/null || true
' "$program" "$@"
echo "run: screenshot at build/run/screenshot.png" >&2
