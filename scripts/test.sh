#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the unit
# and runner tests, the Debian package and the installed files' checks, the
# same tests under the address and undefined-behaviour sanitizers, and a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

export ALSOFT_DRIVERS=null
export GSETTINGS_BACKEND=memory

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== XM modules from Debian's games, for the music player's tests"
scripts/fetch_xm_modules.sh build/xm-modules
export GRAPPLER_XM_MODULES=$PWD/build/xm-modules

echo "== tests"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs"

echo "== package"
# The Debian package and a fresh prefix, both from the build above.
(cd build && cpack -G DEB >/dev/null)
deb=$(ls -t build/tumblefolk_*.deb | head -n 1)
lintian --fail-on error,warning "$deb" 2> >(grep -v "root privileges" >&2)
[[ $(dpkg-deb --field "$deb" Depends) == *libsdl2* ]]
contents=$(dpkg-deb --contents "$deb")
grep -q "usr/share/applications/.*\.desktop$" <<<"$contents"
grep -q "usr/games/grappler$" <<<"$contents"
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
cmake --install build --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix"/share/applications/*.desktop
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
# The installed runner reads nothing from where it is started.
run=(--men 4 --ticks 600)
built=$(build/grappler-sim "${run[@]}" | tail -n 1)
installed=$(cd "$elsewhere" && "$prefix"/bin/grappler-sim "${run[@]}" | tail -n 1)
if [ "$built" != "$installed" ]; then
  echo "the installed grappler-sim ends differently: $installed, not $built" >&2
  exit 1
fi
echo "$(du -h "$deb" | cut -f1) $deb; installed runner: $installed"

echo "== tests under sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGRAPPLER_SANITIZE=ON -DGRAPPLER_GUI=OFF >/dev/null
cmake --build build-sanitize -j"$jobs" --target grappler_tests grappler-sim
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== fuzz targets"
if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGRAPPLER_FUZZ=ON -DGRAPPLER_GUI=OFF >/dev/null
  for src in tests/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    cmake --build build-fuzz -j"$jobs" --target "$name"
    corpus=tests/fuzz/corpus/$name
    seeds=()
    [ -d "$corpus" ] && seeds+=("$corpus")
    # Real modules make good seeds for the module loader.
    [[ $name == *xm* ]] && seeds+=("$GRAPPLER_XM_MODULES")
    # Inputs as long as the largest file the target reads (a cache file is
    # 196 626 bytes and more; libFuzzer's default limit is far below).
    limits=()
    [[ $name == fuzz_tga_cache ]] && limits+=(-max_len=196881)
    mkdir -p "build-fuzz/corpus-$name"
    echo "-- $name"
    build-fuzz/"$name" -max_total_time=20 -print_final_stats=0 "${limits[@]}" "build-fuzz/corpus-$name" \
      "${seeds[@]}" 2>&1 | tail -n 2
  done
fi
echo "== all tests passed"
