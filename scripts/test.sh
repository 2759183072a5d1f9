#!/usr/bin/env bash
# Builds and runs every test: the normal build, the ASan+UBSan build, and a short run of
# each fuzz target. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# A stray desktop session must not leak into the tests: they start their own X servers.
unset DISPLAY WAYLAND_DISPLAY QOR_HOME

# An empty compiler cache (a fresh CI machine) only costs: every compile would be hashed and
# stored for no later build to use. A developer's filled cache is used as ever.
if command -v ccache >/dev/null &&
  [[ $(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }') == 0 ]]; then
  export CCACHE_DISABLE=1
fi

step() { printf '\n== %s\n' "$*"; }

step "format (.clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

step "layers"
scripts/check-layers.sh

step "build (RelWithDebInfo)"
cmake --preset default -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build --preset default -j "$jobs"
step "tests"
ctest --preset default -j "$jobs"

step "build (ASan + UBSan)"
cmake --preset asan -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
step "tests under ASan + UBSan"
# Not the README's pictures: the normal build's to take, of windows that every other test
# of the player shows under the sanitizers as well.
ctest --preset asan -j "$jobs" -E '^PlayerUnderX\.ScreenshotsOfEachSkin$'

step "fuzz targets"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
seeds=build-fuzz/seeds
rm -rf "$seeds" && build-fuzz/bin/make_format_seeds "$seeds"
export seeds
# The audio header readers take files from anywhere, so they get the longer run.
fuzz_one() {
  local target=$1 name=${1##*/fuzz_} seconds=${QOR_FUZZ_SECONDS:-10} work
  case $name in mpeg | id3v1 | id3v2 | wav | wma) seconds=${QOR_FUZZ_READER_SECONDS:-20} ;; esac
  work=$(mktemp -d)
  mkdir "$work/corpus"
  cp fuzz/corpus/"$name"/* "$seeds/$name"/* "$work/corpus"/ 2>/dev/null || true
  if "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
    "$work/corpus" >"$work/log" 2>&1; then
    echo "fuzz_$name: ${seconds}s, $(grep -o 'number_of_executed_units: [0-9]*' "$work/log" | cut -d' ' -f2) runs, clean"
    rm -rf "$work"
  else
    echo "fuzz_$name: FAILED (artifacts in $work)"
    tail -n 40 "$work/log"
    return 1
  fi
}
export -f fuzz_one
printf '%s\n' build-fuzz/bin/fuzz_* | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
echo "fuzz targets: all clean"
