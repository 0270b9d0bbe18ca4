#!/usr/bin/env bash
# Builds the codec libraries of the Windows products: Debian's source
# packages of the same versions the Linux build links (libpng, libjpeg-turbo,
# libtiff, libwebp, giflib, libdeflate), fetched with `apt-get source` and
# built static for i686 with the MinGW-w64 toolchain. zlib comes from
# Debian's own MinGW package.
#
# The result lands once in a cache outside the source tree,
#   ${FX_MINGW_CACHE:-/var/cache/fxhost-mingw}/<versions>/{include,lib}
# and ${FX_MINGW_CACHE}/current names the one this machine's Linux libraries
# match, which cmake/mingw-i686.cmake links. A cache that exists is used as
# it is: nothing is fetched or built again.
#
# The source entries are derived from the machine's configured Debian
# sources (deb becomes deb-src) into a private apt state inside the cache,
# so the system's own apt configuration is left as it is.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${FX_MINGW_CACHE:-/var/cache/fxhost-mingw}
jobs=${FX_MINGW_JOBS:-8}
host=i686-w64-mingw32

# Source package of each library, read off the Linux -dev package, with its
# version: the Windows build compiles exactly what the Linux build links.
dev_packages=(libpng-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev libgif-dev libdeflate-dev)
sources=()
for p in "${dev_packages[@]}"; do
  # (one line per installed architecture: the first will do, they agree)
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}\n' "$p" | head -n 1)")
done
script_hash=$(cat "$0" "$here/cmake/mingw-i686.cmake" | sha256sum | cut -c1-8)
key=$(printf '%s\n' "${sources[@]}" | sed 's/=[0-9]*:/=/; s/=/-/; s/[^A-Za-z0-9.+~-]/_/g' | paste -sd_)
key="${key}_${script_hash}"
prefix="$cache/$key"

link_current() {
  ln -sfn "$key" "$cache/.current.$$"
  mv -T "$cache/.current.$$" "$cache/current"
}

if [ -f "$prefix/.complete" ]; then
  [ "$(readlink "$cache/current" 2>/dev/null)" = "$key" ] || link_current
  exit 0
fi

if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
  sudo mkdir -p "$cache"
  sudo chown "$(id -u):$(id -g)" "$cache"
fi

# One build at a time on a shared machine; whoever waited finds it done.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  link_current
  exit 0
fi
echo "mingw-codecs: building ${sources[*]} for $host into $prefix" >&2
work=$(mktemp -d "$cache/.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib"

# A private apt state holding deb-src entries for the machine's Debian
# sources: the entries whose suites are this release's.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
apt_dir="$cache/.apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  awk -v cn="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i ~ /:\/\//) { if (index($(i+1), cn) == 1) { $1 = "deb-src"; print } break } }' \
    "$f" >>"$apt_dir/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: keep those naming this release's suites, as deb-src.
  awk -v cn="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
    { keep = 0; n = split($0, lines, "\n"); out = ""
      for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^Suites:/ && index(line, " " cn) > 0) keep = 1
        if (line ~ /^Types:/) line = "Types: deb-src"
        if (line !~ /^#/) out = out line "\n"
      }
      if (keep) print out }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1" -qq)
apt-get "${apt_options[@]}" update
# Each package at the Linux build's version; where the archive no longer
# holds that one's sources, the newest it holds of the same upstream release.
mkdir -p "$work/src"
built=()
for s in "${sources[@]}"; do
  name=${s%%=*} version=${s#*=}
  if (cd "$work/src" && apt-get "${apt_options[@]}" source "$s" >/dev/null 2>"$work/fetch.log"); then
    built+=("$s")
    continue
  fi
  upstream=${version%-*}
  found=
  for other in $(apt-cache "${apt_options[@]}" showsrc "$name" | awk '/^Version:/ { print $2 }' | sort -rV); do
    [ "$other" != "$version" ] && [ "${other%-*}" = "$upstream" ] || continue
    if (cd "$work/src" && apt-get "${apt_options[@]}" source "$name=$other" >/dev/null 2>>"$work/fetch.log"); then
      echo "mingw-codecs: $name $version has no sources in the archive; building $other" >&2
      found=$other
      built+=("$name=$other")
      break
    fi
  done
  [ -n "$found" ] || { cat "$work/fetch.log" >&2; exit 1; }
done

src_of() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cmake_build() {
  local name=$1 dir=$2
  shift 2
  cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" -DFX_MINGW_CODECS="$stage" \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; return 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; return 1; }
}

# libdeflate and giflib build with plain Makefiles meant for the build
# machine: their libraries' sources are compiled directly into an archive.
c_archive() {
  local name=$1 dir=$2
  shift 2
  local objects=() c o
  for c in "$@"; do
    o="$work/$name-$(basename "${c%.c}").o"
    $host-gcc-posix -O2 -I"$dir" -c "$dir/$c" -o "$o" &
    objects+=("$o")
  done
  wait
  $host-ar rcs "$stage/lib/lib$name.a" "${objects[@]}"
}

deflate=$(src_of libdeflate)
c_archive deflate "$deflate" $(cd "$deflate" && ls lib/*.c lib/x86/*.c)
cp "$deflate/libdeflate.h" "$stage/include/"
gif=$(src_of giflib)
c_archive gif "$gif" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c
cp "$gif/gif_lib.h" "$stage/include/"

cmake_build jpeg "$(src_of libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm
cmake_build png "$(src_of libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
cmake_build tiff "$(src_of tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
  -Dzlib=ON -Dlibdeflate=ON -Djpeg=ON -Dold-jpeg=ON -Djpeg12=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
cmake_build webp "$(src_of libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON

printf '%s\n' "${built[@]}" "zlib: $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)" >"$stage/VERSIONS"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
link_current
echo "mingw-codecs: done" >&2
