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

if [[ ! -f $folder/.complete ]]; then
  echo "making $folder ..."
  base=$(mktemp -d)
  trap 'rm -rf "$base"' EXIT
  # Four minutes of music-like sound: a chord that moves, over a little noise.
  sox -n -r 44100 -c 2 -b 16 "$base/source.wav" synth 240 sine 220-880 sine 330-660 \
    pinknoise vol 0.5 remix 1,3 2,3
  lame --quiet -b 128 "$base/source.wav" "$base/cbr128.mp3" &
  lame --quiet -b 192 "$base/source.wav" "$base/cbr192.mp3" &
  wait
  lame --quiet -V 2 "$base/source.wav" "$base/vbr2.mp3" &
  lame --quiet -V 5 "$base/source.wav" "$base/vbr5.mp3" &
  wait
  rm -rf "$folder"
  build-release/bin/make_mp3_corpus "$folder" 1000 "$base"/cbr128.mp3 "$base"/vbr2.mp3 \
    "$base"/cbr192.mp3 "$base"/vbr5.mp3
  touch "$folder/.complete"
fi

build-release/bin/mpeg_readers_bench --corpus="$folder" --benchmark_repetitions=7 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
