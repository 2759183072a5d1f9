#!/usr/bin/env bash
# The whole player as a user runs it, beside Qmmp and Audacious (its Qt interface), each
# playing the same MP3 in real time to a PulseAudio null sink under a private X server with its
# visualisation showing (QOR: the block spectrum; Qmmp: the skinned interface's analyser;
# Audacious: the Qt spectrum analyser):
#   - start-up: from starting the program to its main window being shown (no file given);
#   - CPU: user + system time of the player's process over SECONDS of playback, after 5 s.
#
#   bench/player-cpu.sh [SECONDS] [RUNS]     (default 30 s, 3 runs of each, taken in turn)
#   PLAYERS="qor qmmp" bench/player-cpu.sh   (a subset)
# A screenshot of each player while it plays goes to /tmp/player-cpu-<player>.png, to check
# that its visualisation really shows.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
runs=${2:-3}

scripts/install-deps.sh
need=()
for p in qmmp audacious pulseaudio dbus-x11; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || need+=("$p")
done
if ((${#need[@]})); then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
cmake --preset release >/dev/null
cmake --build --preset release --target qor-player >/dev/null

work=$(mktemp -d)
cleanup() {
  pkill -P $$ 2>/dev/null || true
  [[ -n ${xvfb:-} ]] && kill "$xvfb" 2>/dev/null || true
  [[ -n ${pulse:-} ]] && kill "$pulse" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth $((seconds + 20)) sine 300-5000 sine 1000-12000 \
  pinknoise vol 0.5 remix 1,3 2,3
lame --quiet -V 2 "$work/music.wav" "$work/music.mp3"

# A private desktop: X server, session bus, sound server with a null sink, fresh homes.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb :93 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
eval "$(dbus-launch --sh-syntax)"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-null-sink \
  --load=module-native-protocol-unix >/dev/null 2>&1 & pulse=$!
sleep 2
unset QT_QPA_PLATFORM QOR_AUDIO_SINK

clk=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ms() { date +%s%3N; }

# start_<player>: starts it with no file and prints its pid once its window shows.
start_qor() {
  mkdir -p "$work/qor"
  build-release/bin/qor-player --home "$work/qor" & echo $! >"$work/pid"
}
play_qor() { build-release/bin/qor-player --home "$work/qor" "$work/music.mp3"; }
start_qmmp() { qmmp >/dev/null 2>&1 & echo $! >"$work/pid"; }
play_qmmp() { qmmp "$work/music.mp3" >/dev/null 2>&1; }
start_audacious() { audacious --qt >/dev/null 2>&1 & echo $! >"$work/pid"; }
play_audacious() { audacious "$work/music.mp3" >/dev/null 2>&1; }

# One-time set-up of the other players: the visualisation on and the sound to PulseAudio.
prepare() {
  # QOR: the first run writes its settings; answer the box it shows about that.
  start_qor; pid=$(cat "$work/pid")
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null; sleep 1; xdotool key Return
  sleep 1; kill "$pid"; wait "$pid" 2>/dev/null || true
  # Audacious: let it write its plugin registry, then switch the spectrum analyser on.
  start_audacious; pid=$(cat "$work/pid"); sleep 4; audacious --quit 2>/dev/null || kill "$pid"
  wait "$pid" 2>/dev/null || true
  registry="$XDG_CONFIG_HOME/audacious/plugin-registry"
  if [[ -f $registry ]]; then
    awk '/qt-spectrum.so/ { s = 1 } s && /^enabled/ { print "enabled 1"; s = 0; next } { print }' \
      "$registry" >"$registry.new" && mv "$registry.new" "$registry"
  fi
  # Qmmp: its skinned interface shows its analyser by default; the first start writes its
  # settings.
  start_qmmp; pid=$(cat "$work/pid"); sleep 4; kill "$pid"; wait "$pid" 2>/dev/null || true
}

measure() { # player → "startup_ms cpu_percent"
  local player=$1 t0 t1 pid a b
  t0=$(now_ms)
  "start_$player"; pid=$(cat "$work/pid")
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.005; done
  t1=$(now_ms)
  sleep 2
  "play_$player"
  sleep 5
  a=$(ticks "$pid"); sleep "$seconds"; b=$(ticks "$pid")
  ffmpeg -loglevel error -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 -y \
    "/tmp/player-cpu-$player.png" || true
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 1
  awk -v s=$((t1 - t0)) -v d=$((b - a)) -v c="$clk" -v n="$seconds" \
    'BEGIN { printf "%d %.2f\n", s, d / c / n * 100 }'
}

players=${PLAYERS:-qor qmmp audacious}
prepare
declare -A start cpu
for ((i = 0; i < runs; i++)); do
  for player in $players; do
    read -r s c < <(measure "$player")
    start[$player]+="$s " cpu[$player]+="$c "
  done
done
median() { printf '%s\n' $1 | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf '%-10s %14s %14s   (median of %d; all runs: start-up ms | CPU %%)\n' player "start-up ms" \
  "CPU % of core" "$runs"
for player in $players; do
  printf '%-10s %14s %14s   %s| %s\n' "$player" "$(median "${start[$player]}")" \
    "$(median "${cpu[$player]}")" "${start[$player]}" "${cpu[$player]}"
done
