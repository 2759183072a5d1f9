#!/usr/bin/env bash
# Turns a folder of 1,000 MP3 files into playlist entries: ReadTags_Open file by file, the whole
# add-folder path (TrackAdder), TagLib (title, artist, fast audio properties) and the bare reads;
# then Audacious adding the same folder, headless, timed until its last entry is scanned.
# Page cache warm.
#
#   bench/entry-building.sh [FOLDER] [RUNS]   (default: $TMPDIR/qor-bench-mp3, 7 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-${TMPDIR:-/tmp}/qor-bench-mp3}
runs=${2:-7}

scripts/install-deps.sh
if ! command -v audacious >/dev/null || ! command -v dbus-run-session >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    audacious audacious-plugins dbus >/dev/null
fi
cmake --preset release >/dev/null
cmake --build --preset release --target entry_building_bench make_mp3_corpus >/dev/null
bench/mp3-corpus.sh "$folder"
count=$(find "$folder" -maxdepth 1 -name '*.mp3' | wc -l)

build-release/bin/entry_building_bench --corpus="$folder" --benchmark_repetitions="$runs" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

# One Audacious per run, with empty settings, so nothing is remembered between runs.
audacious_once() {
  dbus-run-session -- bash -c '
    export XDG_CONFIG_HOME=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d)
    audacious -H >/dev/null 2>&1 &
    until audtool version >/dev/null 2>&1; do sleep 0.05; done
    start=$(date +%s%N)
    audtool playlist-addurl "$1"
    until [[ $(audtool playlist-length) -ge $2 ]]; do :; done
    until [[ $(audtool playlist-song-length-frames "$2") -gt 0 ]]; do :; done
    end=$(date +%s%N)
    audtool shutdown
    echo $(( (end - start) / 1000 ))' _ "$folder" "$count" 2>/dev/null
}
times=()
for _ in $(seq "$runs"); do times+=("$(audacious_once)"); done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "Audacious -H, add folder  $(( count * 1000000 / median )) files/s (median of $runs: $((median / 1000)) ms for $count files)"
