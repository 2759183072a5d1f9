#!/usr/bin/env bash
# A big playlist (a million entries of 10,000 files unless told otherwise): the list commands
# (load, save, eight sorts, reverse, shuffle, remove duplicates, one quick-search keystroke,
# total time, the playing entry's lookup, memory per entry), each sort beside `sort -f` sorting
# the same key texts, both under the en_US.UTF-8 collation; then the playlist window with the
# list loaded from its file: the longest event-loop task of each thing a user does, and the
# memory of the list and its window.
#
#   bench/playlist-ops.sh [RUNS] [--entries=N] [--distinct=M]      (RUNS: default 5)
#
# The files are written in a folder made in the working directory (the checkout), on the disk
# the player's settings live on: a save syncs its file. BENCH_MARKDOWN=FILE appends the figures
# as a markdown table to FILE. QOR_BENCH_BUILD=DIR uses a Release build folder of one's own
# instead of the release preset's.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [[ $# -gt 0 && $1 != --* ]]; then
  runs=$1
  shift
fi
sizes=("$@")

scripts/install-deps.sh
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf8'; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends locales >/dev/null
  $sudo localedef -i en_US -f UTF-8 en_US.UTF-8
fi
export LC_ALL=en_US.UTF-8
build=${QOR_BENCH_BUILD:-build-release}
if [[ -z ${QOR_BENCH_BUILD:-} ]]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target playlist_ops_bench playlist_window_bench >/dev/null

results=$(mktemp)
window=$(mktemp)
keys=$(mktemp -d)
trap 'rm -rf "$keys" "$results" "$window"' EXIT
# Medians only; times are printed in ms, memory as bytes per entry.
"$build"/bin/playlist_ops_bench "${sizes[@]}" --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
  awk '/ entries of / { print; next }
       $1 ~ /_median$/ { sub(/_median$/, "", $1); line = sprintf("%-22s %8.1f %s", $1, $2, $3)
         for (i = 7; i <= NF; i++) line = line " " $i
         print line }' | tee "$results"

"$build"/bin/playlist_ops_bench "${sizes[@]}" --write-keys="$keys"
echo
printf '%-12s %10s %10s %7s\n' key ours "sort -f" ratio
n=0
for key in artist title duration filename format bitrate samplerate channels; do
  times=()
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    sort -f -s "$keys/$key.txt" >/dev/null
    times+=($(( ($(date +%s%N) - start) / 1000 )))
  done
  theirs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  ours=$(awk -v k="Sort/$n" '$1 == k { print $2 }' "$results")
  awk -v key="$key" -v ours="$ours" -v theirs="$theirs" \
    'BEGIN { printf "%-12s %7.1f ms %7.1f ms %6.2fx\n", key, ours, theirs / 1000, ours / (theirs / 1000) }'
  n=$((n + 1))
done

echo
QT_QPA_PLATFORM=offscreen "$build"/bin/playlist_window_bench "${sizes[@]}" 2>/dev/null | tee "$window"

[[ -n ${BENCH_MARKDOWN:-} ]] || exit 0
entries=$(awk '/ entries of / { print $1; exit }' "$results")
ops() { awk -v k="$1" '$1 == k { print $2 }' "$results"; }
figure() { sed -n 's/^figures //p' "$window" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
{
  if [[ $entries == 1000000 ]]; then
    echo "### A million entries"
  else
    echo "### $entries entries"
  fi
  echo
  echo "$(sed -n 's/ in \/.*//p' <<<"$(head -1 "$results")"); medians of $runs runs; the save syncs" \
    "its file on the disk of $(pwd) ($(df --output=source . | tail -1))."
  echo
  echo "| measure | QOR | target | met |"
  echo "|---|---|---|---|"
  row() { # name value target
    awk -v n="$1" -v v="$2" -v t="$3" 'BEGIN {
      printf "| %s | %.1f | %s | %s |\n", n, v, t == "" ? "-" : "< " t, t == "" ? "-" : (v < t ? "yes" : "no") }'
  }
  row "load the file (ms)" "$(ops Load)" 250
  row "save the file, synced (ms)" "$(ops Save)" 250
  row "list and window, memory (bytes per entry)" "$(figure bytes)" 300
  row "switch to the tab (ms)" "$(figure switch)" 50
  row "scroll, longest page (ms)" "$(figure page)" 50
  row "quick-search keystroke, longest task (ms)" "$(figure key)" 50
  row "remove duplicates, longest task while it runs (ms)" "$(figure dedupe)" 50
  row "sort by artist, longest task while it runs (ms)" "$(figure sortstall)" 50
  row "sort by artist, putting the result in (ms)" "$(figure apply)" 50
  row "sort by artist, time to the result on a worker (ms)" "$(figure sort)" ""
  row "shuffle, longest task while it runs (ms)" "$(figure shufflestall)" 50
  row "reverse, longest task while it runs (ms)" "$(figure reversestall)" 50
  row "playing entry's lookup, not found (ms)" "$(ops PlayingLookup)" 50
  echo
  echo "Clock times; the UI thread's processor time of the same tasks (ms): switch $(figure switch_cpu)," \
    "page $(figure page_cpu), keystroke $(figure key_cpu), remove duplicates $(figure dedupe_cpu)," \
    "sort $(figure sortstall_cpu), shuffle $(figure shufflestall_cpu), reverse $(figure reversestall_cpu);" \
    "load average at the window's run: $(sed -n 's/.*load average \([0-9. ]*\)).*/\1/p' "$window")."
  echo
} >>"$BENCH_MARKDOWN"
