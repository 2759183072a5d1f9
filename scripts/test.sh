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

step() { printf '\n== %s\n' "$*"; }

step "format (.clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

step "build (RelWithDebInfo)"
cmake --preset default -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build --preset default -j "$jobs"
step "tests"
ctest --preset default -j "$jobs"

step "build (ASan + UBSan)"
cmake --preset asan -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
step "tests under ASan + UBSan"
ctest --preset asan -j "$jobs"

step "fuzz targets"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target fuzzers
fuzz_seconds=${QOR_FUZZ_SECONDS:-15}
for target in build-fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  cp fuzz/corpus/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  echo "$name: ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>"$corpus/log" ||
    { tail -n 40 "$corpus/log"; exit 1; }
  rm -rf "$corpus"
done
echo "fuzz targets: all clean"
