#!/usr/bin/env bash
# Makes the Debian package of a build and checks what it holds:
#
#   check_package.sh BUILD_DIR VERSION
#
# cpack -G DEB must make fxhost_VERSION_*.deb whose files are the tool (a
# link in /usr/bin), the module, the layer and the frame library in
# /usr/lib/fxhost and the manual page; unpacked, its fxhost runs.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

cd "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >cpack.log 2>&1 || { cat cpack.log >&2; fail "cpack failed"; }
debs=("$work"/fxhost_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "no fxhost_${version}_*.deb made: $(ls "$work")"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version)"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/fxhost ./usr/lib/fxhost/fxhost ./usr/lib/fxhost/libthreshold.so ./usr/lib/fxhost/libwin32.so \
  ./usr/lib/fxhost/libkelfrm40.so ./usr/share/man/man1/fxhost.1; do
  grep -qx -- "$f" <<<"$listing" || fail "the package lacks $f; it holds: $listing"
done
dpkg-deb -x "$deb" root
root/usr/bin/fxhost info | grep -qx "module: $work/root/usr/lib/fxhost/libthreshold.so" || fail "the unpacked fxhost did not load its module"
echo "check_package: $(basename "$deb"): $(grep -c . <<<"$listing") entries, the unpacked fxhost runs"
