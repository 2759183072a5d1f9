#!/usr/bin/env bash
# Makes the benchmarks' folder of MP3 files unless it is there already:
#
#   bench/mp3-corpus.sh FOLDER         1,000 four-minute files (about 4 GB)
#   bench/mp3-corpus.sh --tree FOLDER  10,000 files of 20 to 30 s in "Artist/Album" folders,
#                                      100 artists of 5 albums (about 4.5 GB)
#
# Both: CBR and VBR, ID3v2.3 tags; every third file with a 60 KB picture and an ID3v1 tag. Needs
# make_mp3_corpus, from $QOR_BENCH_BUILD (default build-release)/bin.
set -euo pipefail
tree=false
if [[ ${1:-} == --tree ]]; then
  tree=true
  shift
fi
folder=$1
[[ -f $folder/.complete ]] && exit 0
make_corpus=$(cd "$(dirname "$0")/.." && pwd)/${QOR_BENCH_BUILD:-build-release}/bin/make_mp3_corpus

echo "making $folder ..."
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
if ! $tree; then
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
  "$make_corpus" "$folder" 1000 "$base"/cbr128.mp3 "$base"/vbr2.mp3 "$base"/cbr192.mp3 \
    "$base"/vbr5.mp3
else
  # 100 encodings: 25 lengths from 20 to 30 s, each in two CBR and two VBR settings; the
  # copies differ in their tags, so every file is its own on the disk.
  sox -n -r 44100 -c 2 -b 16 "$base/source.wav" synth 30 sine 220-880 sine 330-660 \
    pinknoise vol 0.5 remix 1,3 2,3
  encode() {
    local length=$1
    sox "$base/source.wav" "$base/part$length.wav" trim 0 "$length"
    lame --quiet -b 128 "$base/part$length.wav" "$base/$length-cbr128.mp3"
    lame --quiet -V 2 "$base/part$length.wav" "$base/$length-vbr2.mp3"
    lame --quiet -b 192 "$base/part$length.wav" "$base/$length-cbr192.mp3"
    lame --quiet -V 5 "$base/part$length.wav" "$base/$length-vbr5.mp3"
    rm "$base/part$length.wav"
  }
  lengths=()
  for i in $(seq 0 24); do lengths+=("$((20 + i * 10 / 24)).$((i * 10 % 24 * 10 / 24))"); done
  for i in $(seq 0 2 24); do
    encode "${lengths[i]}" &
    [[ $((i + 1)) -le 24 ]] && encode "${lengths[i + 1]}" &
    wait
  done
  bases=()
  for length in "${lengths[@]}"; do
    bases+=("$base/$length-cbr128.mp3" "$base/$length-vbr2.mp3" "$base/$length-cbr192.mp3" \
      "$base/$length-vbr5.mp3")
  done
  rm -rf "$folder"
  "$make_corpus" --tree "$folder" 10000 "${bases[@]}"
fi
touch "$folder/.complete"
