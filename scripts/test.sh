#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the unit
# and runner tests, the same tests under the address and undefined-behaviour
# sanitizers, and a short run of each fuzz target.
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
