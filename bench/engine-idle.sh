#!/usr/bin/env bash
# The playback engine playing, paused and stopped: CPU and wake-ups per second of the whole
# process with a silent real-time output. Paused and stopped should show no wake-ups of ours.
#
#   bench/engine-idle.sh [SECONDS_PER_PHASE]     (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target engine_idle_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 60 sine 440
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
QOR_AUDIO_SINK="fakesink sync=true" HOME="$work" XDG_CONFIG_HOME="$work" \
  build-release/bin/engine_idle_bench "$work/tone.mp3" "$seconds"
