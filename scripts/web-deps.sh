#!/usr/bin/env bash
# Builds the C libraries of the web build (zlib, libpng, FreeType, SDL2, SDL2_ttf, SDL2_image,
# SDL2_mixer) from Debian's own source packages with Debian's emscripten, whose ports cache is
# frozen. The result is cached outside the clone, keyed by the source versions, the compiler
# and this script; a second run only prints where it is.
#   scripts/web-deps.sh            builds what is missing; the last line of output is the prefix
#   scripts/web-deps.sh --prefix   prints the prefix a build would use, building nothing
set -euo pipefail
cd "$(dirname "$0")/.."
script="$PWD/scripts/web-deps.sh"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/bobblepip/web-deps"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer)
flags="-O2"

# Debian ships the sources of the suite it runs; apt needs a deb-src entry to hand them out.
ensure_source_entry() {
  if apt-cache showsrc --only-source libsdl2 2>/dev/null | grep -q '^Version:'; then return; fi
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if [[ $(id -u) -ne 0 ]]; then
    echo "web-deps: apt has no deb-src entry for $suite; as root, add one and run apt-get update" >&2
    exit 1
  fi
  cat > /etc/apt/sources.list.d/bobblepip-deb-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

source_version() { apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1; }

ensure_source_entry
versions=""
for s in "${sources[@]}"; do versions+="$s=$(source_version "$s");"; done
emcc_version=$(emcc -dumpversion)
key=$( { echo "$versions"; echo "emcc=$emcc_version"; echo "flags=$flags"; cat "$script"; } | sha256sum | cut -c1-16)
prefix="$cache/$key"

if [[ "${1:-}" == "--prefix" ]]; then echo "$prefix"; exit 0; fi
if [[ -f "$prefix/.complete" ]]; then echo "$prefix"; exit 0; fi

work="$cache/build-$key"
rm -rf "$cache"/build-* "$prefix"
mkdir -p "$work/src" "$prefix"
started=$(date +%s)
(cd "$work/src" && apt-get source -qq "${sources[@]}" >/dev/null 2>&1) || {
  echo "web-deps: apt-get source failed for ${sources[*]}" >&2
  exit 1
}
src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

export CFLAGS="$flags" CXXFLAGS="$flags"
# emcc runs its JavaScript optimiser under node, which must find Debian's acorn module.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
cmake_build() {  # name, source folder, cmake options...
  local name=$1 dir=$2
  shift 2
  echo "web-deps: $name" >&2
  emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
}

# zlib's CMake wants Windows resources that Debian's source leaves out; its configure is enough.
echo "web-deps: zlib" >&2
(cd "$(src zlib)" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a && make install) >"$work/zlib.log" 2>&1 ||
  { tail -n 40 "$work/zlib.log" >&2; exit 1; }
cmake_build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix" -DM_LIBRARY=
cmake_build freetype "$(src freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
cmake_build sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_build sdl2-ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_build sdl2-image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF
# Our sounds are WAV files (tools/soundgen); every other codec stays out of the download.
cmake_build sdl2-mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVE=ON

echo "$versions emcc=$emcc_version flags=$flags" > "$prefix/.complete"
rm -rf "$work"
echo "web-deps: built in $(( $(date +%s) - started )) s" >&2
echo "$prefix"
