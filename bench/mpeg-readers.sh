#!/usr/bin/env bash
# Compares the MPEG header reader with TagLib (audio properties, fast) and with the bare reads
# on a folder of 1,000 four-minute MP3 files (CBR and VBR, ID3v2.3 tags; every third file with a
# 60 KB picture and an ID3v1 tag), page cache warm.
#
#   bench/mpeg-readers.sh [FOLDER]     (default: $TMPDIR/qor-bench-mp3; about 5 GB)
#
# The folder is made once and reused. Extra options after the folder go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-${TMPDIR:-/tmp}/qor-bench-mp3}
shift || true

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target mpeg_readers_bench make_mp3_corpus >/dev/null

bench/mp3-corpus.sh "$folder"

build-release/bin/mpeg_readers_bench --corpus="$folder" --benchmark_repetitions=7 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
