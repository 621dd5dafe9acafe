#!/usr/bin/env bash
# Builds the studio and runs every test: once normally, once with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the device link's
# tests once more with ThreadSanitizer. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")"
bash cmake/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

build() {  # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DKELVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The normal tree also runs the hidraw tier (ctest -L hidraw): the device
# link, kelvane-cli and the studio through the real libhidapi-hidraw, with
# umockdev emulating the hub's hidraw node.
echo "== build and test"
build build/ci -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/ci -j "$jobs" --timeout 300

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
build build/ci-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVANE_SANITIZE=address,undefined -DKELVANE_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/ci-asan -j "$jobs" --timeout 600

echo "== ThreadSanitizer (device link)"
build build/ci-tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVANE_SANITIZE=thread -DKELVANE_GUI=OFF -DKELVANE_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/ci-tsan -j "$jobs" --timeout 600 -L '^(device|sim|cli)$'

echo "== libFuzzer smoke runs (hub reports, names, colour-slot file, rules)"
cmake -S . -B build/ci-fuzz -G Ninja -DKELVANE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DKELVANE_FUZZ=ON -DKELVANE_BENCH=OFF >/dev/null
cmake --build build/ci-fuzz -j "$jobs" --target kelvane_fuzz
ctest --test-dir build/ci-fuzz -j 4 -L fuzz

echo "== Linux package (.deb: contents, lintian, installed with dpkg, run, removed)"
KELVANE_JOBS="$jobs" packaging/linux/check-package.sh build/ci-pkg

# The Windows cross-build and its checks under wine (skipped, with a message,
# where the Windows toolchain cache is missing and cannot be built in time).
bash cmake/windows/test-windows.sh
