#!/usr/bin/env bash
# Builds the Debian package from a finished build (the package target's cpack run, into a
# directory of its own), lists its files and checks the programs, the data, the desktop entries,
# the icons and the man pages are in it; then unpacks it and checks the launchers lay out a
# per-user installation directory from the package's data, keep what the user changed there, and
# take another directory with --dir.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/out/*.deb)
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"

lib=/usr/lib/kx-matrix-tool
for f in $lib/kx_win8 $lib/kx_pino $lib/kxctl $lib/kx_matrix_sim $lib/kx_help $lib/kx-start \
         $lib/dm_dt.txt $lib/dm_eng.txt $lib/dm_sp.txt $lib/dm_fr.txt $lib/kx900.BMP $lib/demo.dat \
         $lib/help/de/inhalt.html \
         /usr/bin/kx_win8 /usr/bin/kx_pino /usr/bin/kxctl /usr/bin/kx_matrix_sim \
         /usr/share/applications/kx_win8.desktop /usr/share/applications/kx_pino.desktop \
         /usr/share/icons/hicolor/128x128/apps/kx_win8.png /usr/share/icons/hicolor/128x128/apps/kx_pino.png \
         /usr/share/man/man1/kxctl.1.gz /usr/share/man/man1/kx_matrix_sim.1.gz; do
  grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
# Nothing from the build or the tests beside the installation.
if grep -E 'test_|CMakeFiles|\.a$|/install/' "$work/files"; then
  fail "build or test files in the package"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends does not name the Qt libraries"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-qpa-plugins' || fail "Depends does not name the Qt platform plugins"

root=$work/root
dpkg-deb -x "$deb" "$root"
for d in kx_win8 kx_pino; do
  desktop-file-validate "$root/usr/share/applications/$d.desktop" || fail "$d.desktop is not a valid desktop entry"
  grep -qx "Exec=$d" "$root/usr/share/applications/$d.desktop" || fail "$d.desktop does not start $d"
  grep -qx "Icon=$d" "$root/usr/share/applications/$d.desktop" || fail "$d.desktop names another icon"
done
for page in kxctl kx_matrix_sim; do
  warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -P-cbou 2>/dev/null | grep -q "^NAME" ||
    fail "$page.1 renders no NAME section"
done
"$root/usr/bin/kx_matrix_sim" --help | grep -q -- '--blank' || fail "kx_matrix_sim --help from /usr/bin"

# The first start lays out the user's installation directory.
home=$work/home
user=$home/.local/share/kx-matrix-tool
run() { env -u XDG_DATA_HOME HOME="$home" "$@"; }
run "$root/usr/bin/kxctl" set-record 1 1 || fail "kxctl set-record in the user's directory"
[ -f "$user/kxw.ini" ] || fail "kxctl did not write the user's kxw.ini"
for f in dm_dt.txt dm_eng.txt kx900.BMP demo.dat help/de/inhalt.html; do
  [ -f "$user/$f" ] && [ ! -L "$user/$f" ] || fail "$f was not copied into the user's directory"
  cmp -s "$user/$f" "$root$lib/$f" || fail "$f differs from the package's copy"
done
for p in kx_win8 kx_pino kxctl kx_matrix_sim kx_help; do
  [ "$(readlink -f "$user/$p")" = "$(readlink -f "$root$lib/$p")" ] || fail "$p is not linked to the package's program"
done
[ ! -e "$user/kx-start" ] || fail "the launcher itself was laid out"
[ -w "$user/dm_dt.txt" ] || fail "the copies cannot be changed by the user"

# A second start keeps what the user changed.
echo "changed by the user" >>"$user/dm_dt.txt"
cp "$user/kxw.ini" "$work/kxw.before"
run "$root/usr/bin/kxctl" set-record 7 A.dat || fail "second start"
tail -n 1 "$user/dm_dt.txt" | grep -qx "changed by the user" || fail "a changed language file was replaced"
cmp -s "$user/kxw.ini" "$work/kxw.before" && fail "record 7 was not written on the second start"

# --dir: another directory, laid out the same way; the user's own stays as it is.
run "$root/usr/bin/kxctl" --dir "$work/site2" set-record 1 3 || fail "kxctl --dir"
[ -f "$work/site2/kxw.ini" ] && [ -f "$work/site2/dm_dt.txt" ] && [ -L "$work/site2/kx_win8" ] ||
  fail "--dir did not lay out the other directory"
cmp -s "$user/kxw.ini" "$work/site2/kxw.ini" && fail "--dir wrote the user's settings"
status=0
run "$root/usr/bin/kxctl" --dir >/dev/null 2>"$work/err" || status=$?
[ "$status" = 2 ] || fail "kxctl --dir without a directory: exit $status, not 2"
grep -q -- "--dir needs a directory" "$work/err" || fail "no reason for --dir without a directory"
# The PIN tool in the user's directory without a window.
run "$root/usr/bin/kx_pino" --set-pin 24680 >/dev/null 2>&1 || fail "kx_pino --set-pin in the user's directory"
[ -f "$user/moni_s.bmp" ] || fail "kx_pino did not write the PIN file into the user's directory"

# kx_win8 itself: started without --dir it works in a new user's own directory, with --dir in
# the one given; either way it writes its settings file there at start.
win8_starts_in() {
  local home=$1 expect=$2
  shift 2
  env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$root/usr/bin/kx_win8" "$@" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 100); do
    [ -f "$expect/kxw.ini" ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -f "$expect/kxw.ini" ] || fail "kx_win8 $* did not start in $expect"
}
win8_starts_in "$work/home2" "$work/home2/.local/share/kx-matrix-tool"
win8_starts_in "$work/home3" "$work/site3" --dir "$work/site3"
[ ! -e "$work/home3/.local/share/kx-matrix-tool" ] || fail "kx_win8 --dir laid out the user's own directory too"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "package $(basename "$deb"): $(wc -l <"$work/files") entries, per-user installation laid out"
