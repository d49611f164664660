#!/usr/bin/env bash
# Builds the web version of the game into build/web/: the page, its loader, the wasm, the
# content, pictures, sounds and fonts in packs (platform/web/packs.tsv), the manifest with its
# icons and the service worker. The native art and sound generators run first (in build/release); the libraries
# and the font subsets are cached outside the clone (scripts/web-deps.sh, scripts/web-fonts.py).
# Serve it with: build/release/server/bobblepip-server --listen 0.0.0.0:8080 --web-root build/web
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cache="${XDG_CACHE_HOME:-$HOME/.cache}/bobblepip"
site="$root/build/web"
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

step() { echo "web-build: $*" >&2; }

step "native generators (build/release)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs" --target bobblepip_art_assets bobblepip_sound_assets
native_assets="$root/build/release/assets"

step "libraries"
prefix=$(bash scripts/web-deps.sh | tail -n 1)

step "fonts"
font_key=$( { cat scripts/web-fonts.py data/*.tsv; dpkg-query -W -f='${Version}' fonts-noto-cjk unicode-data fonttools; } |
  sha256sum | cut -c1-16)
fonts="$cache/web-fonts/$font_key"
if [[ ! -f "$fonts/ui-regular.ttc" || ! -f "$fonts/ui-bold.ttc" || ! -f "$fonts/start-tc.ttc" ]]; then
  rm -rf "$fonts.partial"
  /usr/bin/python3 scripts/web-fonts.py --data data --out "$fonts.partial"
  rm -rf "$fonts"
  mv "$fonts.partial" "$fonts"
fi

# Pictures lose colours they do not need (pngquant keeps what the eye sees) and are deflated
# harder (zopflipng, lossless; slow, so its results are kept), music is kept
# mono at 22 kHz in mu-law WAV (every browser decodes it, and it loops without a gap) and the
# sound effects are mu-law at their own rate: together they halve the download. Each prepared file is kept
# under its source's hash, so only a changed picture or sound is prepared again.
step "pictures and sounds for the web"
web_assets="$root/build/web-assets"
prepared="$cache/web-assets"
mkdir -p "$web_assets" "$prepared"
prepare() {  # source file, relative path
  local source=$1 relative=$2 hash kept
  hash=$(sha256sum "$source" | cut -c1-32)
  case "$relative" in
    *.png) kept="$prepared/$hash-z.png"
      if [[ ! -f "$kept" ]]; then
        pngquant --quality 65-95 --speed 3 --strip --skip-if-larger --force --output "$kept.tmp" "$source" 2>/dev/null ||
          cp "$source" "$kept.tmp"
        zopflipng -y --iterations=1 "$kept.tmp" "$kept.tmp2" >/dev/null 2>&1 && mv "$kept.tmp2" "$kept.tmp"
        mv "$kept.tmp" "$kept"
      fi ;;
    BGM/*.wav) kept="$prepared/$hash-bgm.wav"
      [[ -f "$kept" ]] || { sox "$source" -r 22050 -c 1 -e u-law "$kept.tmp.wav" && mv "$kept.tmp.wav" "$kept"; } ;;
    SE/*.wav) kept="$prepared/$hash-se.wav"
      [[ -f "$kept" ]] || { sox "$source" -e u-law "$kept.tmp.wav" && mv "$kept.tmp.wav" "$kept"; } ;;
    *) kept="$source" ;;
  esac
  mkdir -p "$(dirname "$web_assets/$relative")"
  cp -p "$kept" "$web_assets/$relative"
}
export -f prepare
export prepared web_assets
rm -rf "$web_assets" && mkdir -p "$web_assets"
(cd "$native_assets" && find . -type f ! -path './icons/*' \( -name '*.png' -o -name '*.wav' -o -name 'assets.txt' \) -printf '%P\n') |
  xargs -P "$jobs" -I{} bash -c 'prepare "$0/{}" "{}"' "$native_assets"

step "game (emscripten)"
# Library locations are cached by CMake: a new set of libraries needs a fresh configuration.
if [[ "$(cat build/web-cmake/deps-prefix 2>/dev/null)" != "$prefix" ]]; then rm -rf build/web-cmake; fi
emcmake cmake -S . -B build/web-cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBOBBLEPIP_WEB_OUT="$root/build/web-cmake/site" \
  >/dev/null
echo "$prefix" > build/web-cmake/deps-prefix
cmake --build build/web-cmake -j "$jobs"

# build/web holds exactly this build's files: it is what the server shows the world.
step "packs, page, manifest, icons and service worker"
rm -rf "$site" && mkdir -p "$site"
cp build/web-cmake/site/bobblepip.js build/web-cmake/site/bobblepip.wasm "$site/"
/usr/bin/python3 scripts/web-packs.py --table platform/web/packs.tsv --mount /data="$root/data" \
  --mount /assets="$web_assets" --mount /fonts="$fonts" --wasm "$site/bobblepip.wasm" --out "$site"
cp platform/web/page/index.html platform/web/page/page.js platform/web/page/loader.js \
  platform/web/page/manifest.webmanifest "$site/"
cp "$web_assets/ui/loading_bunny.png" "$site/loading-bunny.png"
mkdir -p "$site/icons"
for size in 192 512; do
  cp "$native_assets/icons/hicolor/${size}x${size}/apps/bobblepip.png" "$site/icons/icon-$size.png"
done
# The worker's file lists and version come from this build's files: it keeps what the title
# needs at once, and the other packs as the page fetches them.
files=$(cd "$site" && find . -type f ! -name sw.js -printf '%P\n' | sort)
version=$(cd "$site" && sha256sum $files | sha256sum | cut -c1-16)
quoted() { for f in "$@"; do printf ', "%s"' "$f"; done; }
later=$(/usr/bin/python3 -c 'import json, sys
print(" ".join(p["url"] for p in json.load(open(sys.argv[1]))["packs"] if p["when"] != "start"))' "$site/packs.json")
first=$(for f in $files; do [[ " $later " == *" $f "* ]] || echo "$f"; done)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[\"./\"$(quoted $first)]|" -e "s|@LATER_FILES@|[$(quoted $later | cut -c3-)]|" \
  platform/web/page/sw.js.in > "$site/sw.js"
step "done: $site ($(du -sh "$site" | cut -f1))"
