#!/usr/bin/env bash
# CPU time of playing 60 s of MP3 in real time to a silent output with levels and spectrum
# read every 50 ms, against gst-launch-1.0 playbin to fakesink sync=true on the same file
# (the floor: decoding and nothing else), and the time from opening a local MP3 to its first
# buffer at the output.
#
#   bench/playback-cpu.sh [RUNS]      (default 3 runs of each, taken in turn)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target playback_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 60 sine 220-880 sine 330-660 pinknoise \
  vol 0.5 remix 1,3 2,3
lame --quiet -V 2 "$work/music.wav" "$work/music.mp3"

export QOR_AUDIO_SINK="fakesink sync=true"
cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ print $1 + $2 }'; }
ours=() floor=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(cpu build-release/bin/playback_bench "$work/music.mp3")")
  floor+=("$(cpu gst-launch-1.0 -q playbin uri="file://$work/music.mp3" \
    audio-sink="fakesink sync=true" flags=0x12)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
o=$(median "${ours[@]}") f=$(median "${floor[@]}")
echo "CPU seconds for 60 s of MP3 (median of $runs): player $o, gst-launch playbin $f"
awk -v o="$o" -v f="$f" 'BEGIN { printf "ratio %.2f (target <= 1.5)\n", o / f }'
build-release/bin/playback_bench --open-times 20 "$work/music.mp3"
