#!/usr/bin/env bash
# Makes the benchmarks' folder of 1,000 four-minute MP3 files (CBR and VBR, ID3v2.3 tags; every
# third file with a 60 KB picture and an ID3v1 tag) unless it is there already.
#
#   bench/mp3-corpus.sh FOLDER       (needs build-release/bin/make_mp3_corpus; about 4 GB)
set -euo pipefail
folder=$1
[[ -f $folder/.complete ]] && exit 0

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
"$(dirname "$0")/../build-release/bin/make_mp3_corpus" "$folder" 1000 "$base"/cbr128.mp3 \
  "$base"/vbr2.mp3 "$base"/cbr192.mp3 "$base"/vbr5.mp3
touch "$folder/.complete"
