#!/usr/bin/env bash
# Prepares what the Windows cross-build needs, from Debian's packages and
# source packages, into a cache folder outside the tree:
#   qt/       Qt for Windows, built from Debian's qt6-base source
#   hidapi/   hidapi's Windows backend, from Debian's hidapi source
#   gtest/    GoogleTest for Windows, from Debian's googletest source
#   headers/  header-only libraries copied from the build machine
#   hidapi-wine/  hidapi for the wine-hid tests only, with two changes for wine 8
#             (hidapi-wine8.patch); never shipped
# Each part is built once and reused while its stamp matches the recipe.
#
#   cmake/windows/prepare-toolchain.sh [--check]
#
# KELVANE_WIN_CACHE  the cache folder (default /var/cache/kelvane-win)
# KELVANE_WIN_JOBS   parallel jobs for the builds (default: nproc, at most 8)
# --check            builds nothing: exit 0 when the whole cache is ready
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${KELVANE_WIN_CACHE:-/var/cache/kelvane-win}
jobs=${KELVANE_WIN_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
toolchain=$here/mingw-w64-posix.cmake
host=x86_64-w64-mingw32

# A part's recipe version: bump it when the way a part is built changes.
declare -A recipe=(
  [qt]="qt6-base 6.4.2+dfsg-10 r1"
  [hidapi]="hidapi 0.13.1-1 r1"
  [gtest]="googletest 1.12.1-0.2 r1"
  [headers]="headers r3"
  [hidapi-wine]="hidapi 0.13.1-1 $(sha256sum "$here/hidapi-wine8.patch" | cut -c1-16)"
)
parts=(qt hidapi gtest headers hidapi-wine)

ready() { [ -f "$cache/$1/.kelvane-recipe" ] && [ "$(cat "$cache/$1/.kelvane-recipe")" = "${recipe[$1]}" ]; }

if [ "${1:-}" = --check ]; then
  for p in "${parts[@]}"; do ready "$p" || { echo "windows toolchain: $p is missing from $cache"; exit 1; }; done
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# One preparation of a cache at a time; a second waits and then finds the
# parts ready.
"${sudo_cmd[@]}" mkdir -p "$cache"
exec 7>>"$cache/.lock" 2>/dev/null || exec 7>>"/tmp/kelvane-win-cache-$(id -u).lock"
flock 7

# Debian packages: the cross compilers, wine to run the results, NSIS for the
# installer, and the tools to fetch and unpack source packages.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-tools dpkg-dev xz-utils patch wine wine64 nsis zip unzip
          qt6-base-dev qt6-base-dev-tools libcli11-dev nlohmann-json3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows toolchain: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages need a deb-src entry for the release the machine runs.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "windows toolchain: adding a deb-src entry for $codename" >&2
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/kelvane-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

mkdir -p "$cache"
work=$cache/.work
mkdir -p "$work"

source_of() {  # package: unpacks Debian's source into $work and prints its folder
  local pkg=$1
  local dir
  dir=$(find "$work" -maxdepth 1 -type d -name "$pkg-*" | head -1)
  if [ -z "$dir" ]; then
    (cd "$work" && apt-get source -qq "$pkg" >/dev/null 2>&1) || { echo "windows toolchain: cannot fetch the source of $pkg" >&2; exit 1; }
    dir=$(find "$work" -maxdepth 1 -type d -name "$pkg-*" | head -1)
  fi
  echo "$dir"
}

stamp() { echo "${recipe[$1]}" > "$cache/$1/.kelvane-recipe"; }

build_qt() {
  local src; src=$(source_of qt6-base)
  local b=$work/build-qt
  rm -rf "$b" "$cache/qt"; mkdir -p "$b"
  echo "windows toolchain: building Qt for Windows with $jobs jobs (several minutes)" >&2
  (cd "$b" && "$src/configure" -prefix "$cache/qt" -xplatform win32-g++ -qt-host-path /usr \
      -release -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
      -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-tabletevent \
      -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVANE_WIN_CACHE="$cache" \
         -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/qt-configure.log" 2>&1) \
    || { echo "windows toolchain: Qt configure failed, see $work/qt-configure.log" >&2; exit 1; }
  cmake --build "$b" -j "$jobs" >"$work/qt-build.log" 2>&1 \
    || { echo "windows toolchain: Qt build failed, see $work/qt-build.log" >&2; exit 1; }
  cmake --install "$b" >"$work/qt-install.log" 2>&1
  rm -rf "$b"
  stamp qt
}

# One CMake project of Debian's source, built for Windows and installed into
# $cache/<part>; the remaining arguments go to its configure step.
build_cmake_part() {
  local part=$1 src=$2; shift 2
  local b=$work/build-$part
  rm -rf "$b" "${cache:?}/$part"; mkdir -p "$b"
  { cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKELVANE_WIN_CACHE="$cache" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$cache/$part" "$@" &&
    cmake --build "$b" -j "$jobs" && cmake --install "$b"; } >"$work/$part.log" 2>&1 \
    || { echo "windows toolchain: $part build failed, see $work/$part.log" >&2; exit 1; }
  rm -rf "$b"
  stamp "$part"
}

# hidapi's Windows backend, unmodified, as Debian ships its source. (Under
# wine 8 its hid_init fails: wine's cfgmgr32 lacks
# CM_Get_Device_Interface_PropertyW. Real Windows has it.)
build_hidapi() {
  local src; src=$(source_of hidapi)
  build_cmake_part hidapi "$src" -DBUILD_SHARED_LIBS=ON
}

# The same source with two changes that wine 8 needs (the shipped hidapi stays
# as Debian has it): CM_Get_Device_Interface_PropertyW is optional, and the
# list of HID interfaces comes from SetupDiEnumDeviceInterfaces, as wine's
# CM_Get_Device_Interface_List*W are stubs. Only the wine-hid tests use it.
build_hidapi_wine() {
  local src; src=$(source_of hidapi)
  local patched=$work/patched-for-wine
  rm -rf "$patched"; cp -a "$src" "$patched"
  patch -s -d "$patched" -p1 < "$here/hidapi-wine8.patch"
  build_cmake_part hidapi-wine "$patched" -DBUILD_SHARED_LIBS=ON
}

build_gtest() {
  local src; src=$(source_of googletest)
  build_cmake_part gtest "$src" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

# Header-only libraries the project uses (CLI11, nlohmann/json), copied with
# their CMake packages so that the cross-build finds them without the build
# machine's whole /usr/include.
build_headers() {
  rm -rf "$cache/headers"; mkdir -p "$cache/headers/include" "$cache/headers/share/cmake"
  cp -a /usr/include/CLI /usr/include/nlohmann "$cache/headers/include/"
  cp -a /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$cache/headers/share/cmake/"
  stamp headers
}

for p in "${parts[@]}"; do
  ready "$p" && continue
  case $p in
    qt) build_qt ;;
    hidapi) build_hidapi ;;
    gtest) build_gtest ;;
    headers) build_headers ;;
    hidapi-wine) build_hidapi_wine ;;
  esac
  echo "windows toolchain: $p ready in $cache/$p" >&2
done
# The sources and their build logs are needed no more once every part is built.
rm -rf "$work"
