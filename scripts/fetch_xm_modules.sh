#!/usr/bin/env bash
# Fetches XM modules that Debian's games ship, for the music player's tests:
# each package is downloaded with apt-get download (never installed) and only
# its .xm files are kept, flattened into DIR as PACKAGE--NAME.xm. Nothing
# fetched here is ever committed.
#
#   scripts/fetch_xm_modules.sh DIR
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1

packages=(
  dodgindiamond2 flobopuyo njam-data vodovod vor ballz-data bomberclone-data
  ceferino-data gemdropx heroes-sound-tracks pekka-kana-2-data rafkill-data
  ri-li-data solarwolf criticalmass-data fb-music-high
)

stamp="$dir/.packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${packages[*]}" ]; then
  exit 0
fi

mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

download() {
  (cd "$work" && apt-get download -qq "$@" >/dev/null 2>&1)
}
if ! download "${packages[@]}"; then
  # Stale package lists name versions the mirror no longer has.
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  if ! download "${packages[@]}"; then
    # One package gone from the archive costs only its own modules.
    for p in "${packages[@]}"; do
      download "$p" || echo "fetch_xm_modules: cannot download $p" >&2
    done
  fi
fi
rm -f "$dir"/*.xm
for deb in "$work"/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  mkdir -p "$work/$package"
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work/$package" --wildcards --no-anchored '*.xm' 2>/dev/null || true
  find "$work/$package" -type f -name '*.xm' -print0 | while IFS= read -r -d '' f; do
    cp "$f" "$dir/$package--$(basename "$f")"
  done
done
count=$(find "$dir" -maxdepth 1 -name '*.xm' | wc -l)
[ "$count" -gt 0 ] || { echo "fetch_xm_modules: no modules found" >&2; exit 1; }
# Remember a complete fetch only, so that a missing package is tried again.
debs=("$work"/*.deb)
[ ${#debs[@]} -eq ${#packages[@]} ] && echo "${packages[*]}" > "$stamp"
echo "fetched $count XM modules into $dir"
