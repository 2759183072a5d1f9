#!/usr/bin/env bash
# Importing a collection of 10,000 MP3 files (100 artists x 5 albums, 20 to 30 s each, made by
# bench/mp3-corpus.sh --tree): every folder added in one request through the whole add-folder
# path (TrackAdder), beside TagLib on one thread (title, artist, fast audio properties) and the
# bare block reads of the header search on one and on eight threads. Cold (the page cache
# dropped before each measure; as root, else each file's pages) and warm runs by turns, the
# measures in a new order each run; medians. Then the longest task of the window's event loop
# while the same files go into a list of 1,000,000 entries, with a list view showing it and
# without one (the adder's and the list's own part).
#
#   bench/cold-import.sh [FOLDER] [RUNS]   (default: $TMPDIR/qor-bench-mp3-tree, 5 runs)
#
# QOR_BENCH_BUILD names the build folder (default build-release, made with the release preset).
# When BENCH_MARKDOWN names a file, a markdown section with the table is appended to it.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-${TMPDIR:-/tmp}/qor-bench-mp3-tree}
runs=${2:-5}
build=${QOR_BENCH_BUILD:-build-release}

scripts/install-deps.sh
[[ $build != build-release ]] || cmake --preset release >/dev/null
cmake --build "$build" --target entry_building_bench import_stall_bench make_mp3_corpus >/dev/null
QOR_BENCH_BUILD=$build bench/mp3-corpus.sh --tree "$folder"

[[ $(id -u) -eq 0 ]] || echo "not root: cold runs drop each file's cached pages, not the whole cache"
out=$("$build"/bin/entry_building_bench --import="$folder" --runs="$runs" --cold --warm)
echo "$out"
stall_view=$(QT_QPA_PLATFORM=offscreen "$build"/bin/import_stall_bench --import="$folder" --runs=3)
echo "$stall_view"
stall_model=$(QT_QPA_PLATFORM=offscreen "$build"/bin/import_stall_bench --import="$folder" --runs=3 \
  --no-view)
echo "$stall_model"

rate() { awk -v m="$1" -v w="$2" '$1 == "result" && $2 == m && $3 == w { print $4 }' <<<"$out"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
atLeast() { awk -v a="$1" -v b="$2" 'BEGIN { print (a >= b ? "yes" : "no") }'; }
longest() { awk '/^longest stall/ { print $3 }' <<<"$1"; }

declare -A r
for mode in cold warm; do
  for measure in qor taglib floor1 floor8; do r[$mode.$measure]=$(rate $mode $measure); done
done
cold_taglib=$(ratio "${r[cold.qor]}" "${r[cold.taglib]}")
cold_floor=$(ratio "${r[cold.qor]}" "${r[cold.floor8]}")
warm_taglib=$(ratio "${r[warm.qor]}" "${r[warm.taglib]}")
warm_floor=$(ratio "${r[warm.qor]}" "${r[warm.floor8]}")
warm_time=$(ratio "${r[warm.floor1]}" "${r[warm.qor]}") # QOR's time over the 1-thread floor's
cold_met=$([[ $(atLeast "$cold_taglib" 2) == yes && $(atLeast "$cold_floor" 0.8) == yes ]] &&
  echo yes || echo no)
warm_met=$([[ $(atLeast "$warm_taglib" 3) == yes && $(atLeast 1.2 "$warm_time") == yes ]] &&
  echo yes || echo no)
view_ms=$(longest "$stall_view")
model_ms=$(longest "$stall_model")

echo
echo "cold: QOR ${r[cold.qor]} files/s, ${cold_taglib}x TagLib, ${cold_floor}x the 8-thread floor"
echo "warm: QOR ${r[warm.qor]} files/s, ${warm_taglib}x TagLib, ${warm_time}x the 1-thread floor's time"
echo "adding to 1,000,000 entries: longest task ${view_ms} ms with a list view, ${model_ms} ms without"

if [[ -n ${BENCH_MARKDOWN:-} ]]; then
  cat >>"$BENCH_MARKDOWN" <<MD

### Importing 10,000 MP3 files

Files per second, median of $runs runs, cold and warm by turns ($(nproc) cores). The warm time
target is against the 1-thread floor (${r[warm.floor1]} files/s): QOR takes ${warm_time}x its time.

| measure | QOR | TagLib | floor (8 threads) | QOR/TagLib | QOR/floor | target | met |
|---|---|---|---|---|---|---|---|
| cold | ${r[cold.qor]} | ${r[cold.taglib]} | ${r[cold.floor8]} | ${cold_taglib}x | ${cold_floor}x | 2x TagLib, 0.8x floor | $cold_met |
| warm | ${r[warm.qor]} | ${r[warm.taglib]} | ${r[warm.floor8]} | ${warm_taglib}x | ${warm_floor}x | 3x TagLib, time 1.2x the 1-thread floor's | $warm_met |
| longest task adding to 1M entries, list view (ms) | $view_ms | | | | | 50 | $(atLeast 50 "$view_ms") |
| same, the adder and list alone (ms) | $model_ms | | | | | 50 | $(atLeast 50 "$model_ms") |
MD
fi
