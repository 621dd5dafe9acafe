#!/usr/bin/env bash
# The Linux package as a user meets it: builds the .deb, checks its files
# against installed-files.txt, its metadata (lintian, AppStream, desktop
# entries), installs it with dpkg, runs the installed programs (the demo
# under Xvfb from its desktop entry's Exec line, with a screenshot), and
# removes it again, leaving nothing behind.
#   packaging/linux/check-package.sh [build folder]   (default build/pkg)
set -euo pipefail
cd "$(dirname "$0")/../.."
here=packaging/linux
tree=${1:-build/pkg}
jobs=${KELVANE_JOBS:-$(nproc)}
say() { echo "package: $*" >&2; }
fail() { echo "package: FAILED: $*" >&2; exit 1; }

cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_WERROR=ON \
  -DKELVANE_BENCH=OFF -DKELVANE_TESTS=OFF -DKELVANE_HARDENING=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$tree" -j "$jobs"
rm -rf "$tree/package"
(cd "$tree" && cpack >/dev/null)
debs=("$tree"/package/kelvane_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "cpack made no .deb"
say "built $deb"

# Every listed path must match a file, every file a listed path; "*" stands
# for any name within one folder.
check_list() {  # what, file with one path a line
  awk -v what="$1" '
    function pattern(t,   r) {  # "*" matches within one folder
      r = t; gsub(/[][\\.^$+?(){}|]/, "\\\\&", r); gsub(/\*/, "[^/]*", r); return "^" r "$"
    }
    FNR == NR { if ($0 != "" && $0 !~ /^#/) { n++; table[n] = $0; rx[n] = pattern($0) } next }
    $0 != "" { got[$0] = 1 }
    END {
      bad = 0
      for (i = 1; i <= n; i++) {
        hit = 0
        for (g in got) if (g ~ rx[i]) { hit = 1; break }
        if (!hit) { print "package: " what ": missing " table[i] > "/dev/stderr"; bad = 1 }
      }
      count = 0
      for (g in got) {
        count++; hit = 0
        for (i = 1; i <= n; i++) if (g ~ rx[i]) { hit = 1; break }
        if (!hit) { print "package: " what ": not expected " g > "/dev/stderr"; bad = 1 }
      }
      if (!bad) print "package: " what ": " count " files as listed" > "/dev/stderr"
      exit bad
    }' "$here/installed-files.txt" "$2"
}

listing=$(mktemp -d)
trap 'rm -rf "$listing"' EXIT

stage="$tree/stage"
rm -rf "$stage"
DESTDIR="$PWD/$stage" cmake --install "$tree" >/dev/null
(cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||') > "$listing/staged"
check_list "installed tree" "$listing/staged" || fail "the installed tree differs from $here/installed-files.txt"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/' | sed -E 's/^([^ ]+ +){5}\.\///; s/ -> .*$//' > "$listing/deb"
check_list ".deb contents" "$listing/deb" || fail "the .deb differs from $here/installed-files.txt"
dpkg-deb -f "$deb" Depends | grep -q 'libhidapi-hidraw0' || fail "the .deb does not depend on libhidapi-hidraw0"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the .deb does not depend on the Qt 6 libraries"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-noto-cjk' || fail "the .deb does not depend on fonts-noto-cjk"
say "depends: $(dpkg-deb -f "$deb" Depends)"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" 2> >(grep -v "running with root privileges" >&2) ||
    fail "lintian reports errors"
  say "lintian: no errors"
  # Hardening is below lintian's error level: its own tags, asked for by name.
  hardening=$(lintian --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie \
    "$deb" 2>/dev/null) || true
  [ -z "$hardening" ] || fail "the programs lack Debian's hardening flags: $hardening"
  say "lintian: relro, bindnow, fortify and PIE in every program"
else
  say "lintian is not installed; not checked"
fi
appstreamcli validate --no-net "$here/io.kelvane.Studio.metainfo.xml" >/dev/null || fail "appstreamcli validate"
desktop-file-validate "$here"/*.desktop || fail "desktop-file-validate"
say "AppStream metadata and desktop entries valid"

# The profile's MIME type: the shared MIME database built from it alone
# names a .kelvane file (and a profile without the suffix, by its content)
# application/x-kelvane-profile, and the studio's entry opens that type.
profile_type=application/x-kelvane-profile
mime_home="$listing/data"
mkdir -p "$mime_home/mime/packages" "$listing/files"
cp "$here/io.kelvane.Studio.mime.xml" "$mime_home/mime/packages/io.kelvane.Studio.xml"
# (it notes that the folder is not among the system's: it is not meant to be)
update-mime-database "$mime_home/mime" 2>/dev/null || fail "update-mime-database of $here/io.kelvane.Studio.mime.xml"
printf '{\n  "format": "Kelvane profile",\n  "format_version": 1\n}\n' > "$listing/files/car 7.kelvane"
cp "$listing/files/car 7.kelvane" "$listing/files/car 7"
for sample in "car 7.kelvane" "car 7"; do
  got=$(XDG_DATA_HOME="$mime_home" XDG_DATA_DIRS="$mime_home:/usr/share" XDG_CURRENT_DESKTOP= \
    xdg-mime query filetype "$listing/files/$sample") || fail "xdg-mime query filetype $sample"
  [ "$got" = "$profile_type" ] || fail "xdg-mime names $sample $got, not $profile_type"
done
grep -qx "MimeType=$profile_type;" "$here/io.kelvane.Studio.desktop" ||
  fail "io.kelvane.Studio.desktop does not open $profile_type"
grep -q '^Exec=kelvane %f$' "$here/io.kelvane.Studio.desktop" || fail "io.kelvane.Studio.desktop does not pass the file"
say "MIME type $profile_type: *.kelvane and profile contents recognised, opened by io.kelvane.Studio"

# Installing touches the system: only as root (or with sudo that asks
# nothing), and never over a kelvane installed by someone else.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if sudo -n true 2>/dev/null; then as_root=(sudo -n); else
    say "not root and no sudo: the .deb is not installed here"; exit 0
  fi
fi
if dpkg-query -W -f='${Status}' kelvane 2>/dev/null | grep -q "install ok installed"; then
  say "a kelvane package is installed already: left alone, the .deb is not installed here"; exit 0
fi

installed() {
  "${as_root[@]}" dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb"
  dpkg -L kelvane | while read -r p; do [ -d "$p" ] || echo "${p#/}"; done > "$listing/dpkg"
  check_list "installed package" "$listing/dpkg" || return 1

  [ "$(kelvane-cli --simulate info)" = "V3" ] || { say "installed kelvane-cli --simulate info is not V3"; return 1; }
  # The system's MIME database and desktop entries (dpkg's triggers) know the profile.
  [ "$(XDG_CURRENT_DESKTOP= xdg-mime query filetype "$listing/files/car 7.kelvane")" = "$profile_type" ] ||
    { say "installed: xdg-mime does not name a .kelvane file $profile_type"; return 1; }
  [ "$(XDG_CURRENT_DESKTOP= xdg-mime query default "$profile_type")" = "io.kelvane.Studio.desktop" ] ||
    { say "installed: $profile_type is not opened by io.kelvane.Studio.desktop"; return 1; }
  env -u DISPLAY -u WAYLAND_DISPLAY kelvane --version | grep -qx "kelvane [0-9.]*" ||
    { say "installed kelvane --version"; return 1; }

  # The demo as the menu starts it: the desktop entry's Exec line, in a
  # home of its own.
  local exec_line home shot
  exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/io.kelvane.Studio.Demo.desktop)
  home=$(mktemp -d)
  shot="$PWD/$tree/installed-demo.png"
  rm -f "$shot"
  # The first frame can take a while on a busy machine: look once a second,
  # for at most 20 s, until the screen shows more than one colour.
  # The tests' offscreen platform would draw nothing on the X server.
  (cd "$home" && HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home \
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
      $0 2>"$2" & pid=$!
      for _ in $(seq 20); do
        sleep 1
        kill -0 $pid || exit 1
        import -window root "$1"
        awk -v s="$(convert "$1" -format "%[fx:standard_deviation]" info:)" "BEGIN { exit !(s > 0.02) }" && break
      done
      kill $pid; wait $pid 2>/dev/null || true
    ' "$exec_line" "$shot" "$home/demo.log") ||
    { say "the installed demo ($exec_line) did not keep running:"; cat "$home/demo.log" >&2; return 1; }
  [ -s "$shot" ] || { say "no screenshot of the installed demo"; return 1; }
  spread=$(convert "$shot" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' ||
    { say "the installed demo's screenshot is blank after 20 s:"; cat "$home/demo.log" >&2; return 1; }
  rm -rf "$home"
  say "installed demo ran from its desktop entry: $shot"
}

removed() {
  "${as_root[@]}" dpkg --purge kelvane >/dev/null || fail "dpkg --purge kelvane"
  local left=0
  while read -r p; do
    if [ -e "/$p" ]; then say "left behind after removal: /$p"; left=1; fi
  done < "$listing/dpkg"
  [ -d /usr/share/kelvane ] && { say "left behind after removal: /usr/share/kelvane"; left=1; }
  return $left
}

# One package check at a time on a shared machine: dpkg is one per system.
exec 9>/tmp/apt.lock
flock 9
status=0
installed || status=1
removed || status=1
flock -u 9
[ $status -eq 0 ] || fail "the installed package"
say "installed, ran and removed cleanly"
