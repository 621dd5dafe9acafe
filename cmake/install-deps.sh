#!/usr/bin/env bash
# Installs the Debian packages the studio needs to build, test and run.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins libgl1-mesa-dev
  libhidapi-dev libhidapi-hidraw0 libcli11-dev
  umockdev libumockdev-dev
  nlohmann-json3-dev
  libgtest-dev googletest libbenchmark-dev libclang-rt-14-dev
  fonts-noto-cjk
  xvfb xauth imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "install-deps: installing ${missing[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
