#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs the installed tool from
# there, as a user who installed it would:
#
#   check_install.sh BUILD_DIR
#
# The prefix must hold bin/fxhost, the module, the layer and the frame
# library in lib/fxhost (finding each other through $ORIGIN, never through
# the build tree) and the manual page; the installed fxhost must find the
# installed module, answer `info`, threshold an image with `apply` to the
# bytes the effect gives, and its page must read with man -l.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
lib=$prefix/lib/fxhost
for f in bin/fxhost lib/fxhost/fxhost lib/fxhost/libthreshold.so lib/fxhost/libwin32.so lib/fxhost/libkelfrm40.so \
  share/man/man1/fxhost.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for f in "$lib"/fxhost "$lib"/*.so; do
  runpath=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
  [ "$runpath" = '$ORIGIN' ] || fail "$f has the run path '$runpath', not \$ORIGIN"
done

# Run from elsewhere, with nothing of the build tree on the search paths.
cd "$prefix"
unset LD_LIBRARY_PATH FX_BIN_DIR
info=$("$prefix/bin/fxhost" info) || fail "fxhost info failed"
grep -qx "module: $lib/libthreshold.so" <<<"$info" || fail "fxhost info did not load the installed module: $info"
grep -qx "name: Threshold" <<<"$info" || fail "fxhost info did not read the module's name: $info"

# A grey row 0, 129, 130, 255: level 50 cuts at 130.
printf 'P5\n4 1\n255\n\x00\x81\x82\xff' >in.pgm
"$prefix/bin/fxhost" apply in.pgm -o out.pgm --level 50 --quiet || fail "fxhost apply failed"
printf 'P5\n4 1\n255\n\x00\x00\xff\xff' >want.pgm
cmp -s out.pgm want.pgm || fail "fxhost apply wrote $(od -An -tx1 out.pgm)"

if command -v man >/dev/null; then
  MANPAGER=cat MANWIDTH=100 man -l "$prefix/share/man/man1/fxhost.1" | grep -q 'fxhost apply' ||
    fail "the installed manual page does not read"
fi
echo "check_install: fxhost, the module, the layer, the frame library and the manual page installed and run from $prefix"
