#!/usr/bin/env bash
# Installs the Debian packages the studio needs.
#   install-deps.sh run    to build and run the programs (run.sh)
#   install-deps.sh package  that, and what building the .deb needs (the README's package commands)
#   install-deps.sh test   all of it, and what the tests need (test.sh; the default)
# Without apt-get (or without root and sudo) it names what is missing and
# goes on: the build then says whether it can do without.
set -euo pipefail
mode=${1:-test}

# Building and running the programs.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins libgl1-mesa-dev qt6-l10n-tools
  libhidapi-dev libhidapi-hidraw0 libcli11-dev
  nlohmann-json3-dev
  fonts-noto-cjk
  xvfb xauth imagemagick
)
# The tests, the sanitizer and fuzzing builds, the benchmarks.
test_packages=(
  clang libgtest-dev googletest libbenchmark-dev libclang-rt-14-dev
  umockdev libumockdev-dev
  x11-utils libxcb1-dev
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)
# The .deb (dpkg-shlibdeps and dpkg-buildflags, file) and the package check
# (packaging/linux/check-package.sh) of it and its metadata.
package_packages=(
  dpkg-dev file lintian appstream desktop-file-utils
  shared-mime-info xdg-utils libfile-mimeinfo-perl
)

case "$mode" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: install-deps.sh [run|package|test]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: no apt-get here; install these (Debian names) if the build needs them: ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: not root and no sudo; install these if the build needs them: ${missing[*]}" >&2
    exit 0
  fi
  sudo_cmd=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
