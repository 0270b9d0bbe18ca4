#!/usr/bin/env bash
# Installs the Debian packages that the builds, tests and benchmarks need,
# then the Windows build's codec libraries (scripts/mingw_codecs.sh). Only
# what is missing is installed or built, so a second run costs nothing.
# `scripts/setup.sh coverage` adds what scripts/coverage.sh needs.
set -euo pipefail

packages=(
  cmake ninja-build python3 clang-format g++ g++-multilib clang libclang-rt-14-dev
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev nasm dpkg-dev
  wine wine32:i386
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpng-dev libtiff-dev libjpeg62-turbo-dev libdeflate-dev zlib1g-dev libcli11-dev libwebp-dev libgif-dev pkg-config
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-ipafont-gothic
  fonts-liberation2
  libfreetype-dev:i386 libfontconfig-dev:i386
  tesseract-ocr
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core xvfb xdotool
  groff-base man-db dpkg-dev
)
for extra in "$@"; do
  case $extra in
    coverage) packages+=(gcovr) ;;
    *) echo "setup: unknown group $extra" >&2; exit 1 ;;
  esac
done

# The -m32 build links the layer against the i386 FreeType and fontconfig.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The codec libraries of the Windows products, built once from Debian's
# sources into a cache outside the tree.
"$(dirname "$0")/mingw_codecs.sh"
