#!/usr/bin/env bash
# The list commands on 100,000 entries (load, save, eight sorts, reverse, shuffle, remove
# duplicates, one quick-search keystroke, total time, memory per entry), then each sort beside
# `sort -f` sorting the same key texts, both under the en_US.UTF-8 collation.
#
#   bench/playlist-ops.sh [RUNS]      (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

scripts/install-deps.sh
if ! locale -a 2>/dev/null | grep -qix 'en_US.utf8'; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends locales >/dev/null
  $sudo localedef -i en_US -f UTF-8 en_US.UTF-8
fi
export LC_ALL=en_US.UTF-8
cmake --preset release >/dev/null
cmake --build --preset release --target playlist_ops_bench >/dev/null

results=$(mktemp)
keys=$(mktemp -d)
trap 'rm -rf "$keys" "$results"' EXIT
# Medians only; times are printed in ms, memory as bytes per entry.
build-release/bin/playlist_ops_bench --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
  awk '$1 ~ /_median$/ { sub(/_median$/, "", $1); line = sprintf("%-22s %8.1f %s", $1, $2, $3)
         for (i = 7; i <= NF; i++) line = line " " $i
         print line }' | tee "$results"

build-release/bin/playlist_ops_bench --write-keys="$keys"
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
