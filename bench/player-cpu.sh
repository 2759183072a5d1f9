#!/usr/bin/env bash
# The whole player as a user runs it, beside Qmmp and Audacious (its Qt interface), each
# playing the same MP3 in real time to a PulseAudio null sink under a private X server (with a
# window manager and a notification area) with its visualisation showing (QOR: the block
# spectrum; Qmmp: the skinned interface's analyser; Audacious: the Qt spectrum analyser), and
# the floors they are held against:
#   - start-up: from starting the program to its main window being shown (no file given; QOR
#     with ten restored playlists of 10,000 entries), and its memory (RSS) 3 s later; the floor
#     is bench/minimal_window, a bare Qt Widgets program showing a frameless 330 x 140 window;
#   - CPU while playing: user + system time of the player's process over SECONDS of playback,
#     after 5 s; the floor is gst-launch-1.0 playbin on the same file and sink. QOR also
#     minimised and in the tray;
#   - at rest: QOR's wake-ups (voluntary context switches of all its threads) per second,
#     stopped and paused, its window shown and in the tray.
#
#   bench/player-cpu.sh [SECONDS] [RUNS]     (default 30 s, 5 runs of each, taken in turn)
#   QUICK=1 bench/player-cpu.sh              (8 s, 2 runs: for one's own iterations)
#   PLAYERS="qor qmmp" bench/player-cpu.sh   (a subset of the players; the floors always run)
#   BENCH_MARKDOWN=FILE bench/player-cpu.sh  (appends the three tables to FILE)
# A screenshot of each player while it plays goes to /tmp/player-cpu-<player>.png, to check
# that its visualisation really shows (and /tmp/player-cpu-qor-tray.png, the tray panel).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n ${QUICK:-} ]]; then
  seconds=${1:-8} runs=${2:-2} rest=4
else
  seconds=${1:-30} runs=${2:-5} rest=10
fi

scripts/install-deps.sh
need=()
for p in qmmp audacious pulseaudio dbus-x11 openbox trayer playerctl x11-utils; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || need+=("$p")
done
if ((${#need[@]})); then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
cmake --preset release >/dev/null
cmake --build --preset release --target qor-player minimal_window >/dev/null

work=$(mktemp -d)
cleanup() {
  local pid
  [[ -f $work/pid ]] && kill "$(cat "$work/pid")" 2>/dev/null || true
  [[ -n ${DBUS_SESSION_BUS_PID:-} ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  for pid in ${pulse:-} ${tray:-} ${wm:-} ${xvfb:-}; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth $((seconds * 3 + 4 * rest + 40)) \
  sine 300-5000 sine 1000-12000 pinknoise vol 0.5 remix 1,3 2,3
lame --quiet -V 2 "$work/music.wav" "$work/music.mp3"
rm "$work/music.wav"

# A private desktop: X server, window manager, notification area, session bus, sound server
# with a null sink, fresh homes.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb :93 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
sleep 1
eval "$(dbus-launch --sh-syntax)"
openbox >/dev/null 2>&1 & wm=$!
trayer --edge top --align left --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 & tray=$!
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-null-sink \
  --load=module-native-protocol-unix >/dev/null 2>&1 & pulse=$!
sleep 2
unset QT_QPA_PLATFORM QOR_AUDIO_SINK

clk=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now_ms() { date +%s%3N; }
# Voluntary context switches of each thread of a process ("tid count" lines): its wake-ups.
wakeups() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v t="${task##*/}" '/^voluntary_ctxt/ { print t, $2 }' "$task/status" 2>/dev/null || true
  done
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
main_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }
qor=build-release/bin/qor-player

# start_<player>: starts it with no file (its pid in $work/pid).
start_minimal() { build-release/bin/minimal_window >/dev/null 2>&1 & echo $! >"$work/pid"; }
start_qor() { "$qor" --home "$work/qor" >/dev/null 2>&1 & echo $! >"$work/pid"; }
play_qor() { "$qor" --home "$work/qor" "$work/music.mp3"; }
start_qmmp() { qmmp >/dev/null 2>&1 & echo $! >"$work/pid"; }
play_qmmp() { qmmp "$work/music.mp3" >/dev/null 2>&1; }
start_audacious() { audacious --qt >/dev/null 2>&1 & echo $! >"$work/pid"; }
play_audacious() { audacious "$work/music.mp3" >/dev/null 2>&1; }

# Ten playlists of 10,000 entries for QOR to restore at each start.
write_playlists() {
  local ini="$work/qor/QOR.ini" n
  mkdir -p "$work/qor/Pls"
  for n in $(seq 1 10); do
    awk -v n="$n" 'BEGIN { for (i = 1; i <= 10000; i++)
      printf "/home/user/Music/Artist %d/Album %d/%02d - Title %d.mp3|Artist %d|Title %d of list %d|0%d:%02d|192|44|Joint Stereo\r\n",
        i % 700, i % 50, i % 20 + 1, i, i % 700, i, n, i % 6 + 2, i % 60 }' >"$work/qor/Pls/List $n.qorp"
  done
  awk 'BEGIN { IGNORECASE = 1 } /^\[/ { skip = ($0 ~ /^\[Playlists\]/) } !skip' "$ini" >"$ini.new"
  { echo "[Playlists]"; echo "PlsCount=10"; echo "PlsActive=0"; echo "PlsCur=0"
    for n in $(seq 1 10); do echo "Pls$n=List $n"; done; echo; } >>"$ini.new"
  mv "$ini.new" "$ini"
}

# One-time set-up of the players: the visualisation on and the sound to PulseAudio.
prepare() {
  local pid registry
  # QOR: the first run writes its settings; answer the box it shows about that.
  start_qor; pid=$(cat "$work/pid")
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null; sleep 1; xdotool key Return
  sleep 1; kill "$pid"; wait "$pid" 2>/dev/null || true
  write_playlists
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

# Starts a program, waits for its window: prints "startup_ms rss_mb"; leaves it running with
# its pid in $work/pid.
start_shown() {
  local player=$1 t0 t1 pid
  t0=$(now_ms)
  "start_$player"; pid=$(cat "$work/pid")
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "$player ended before it showed" >&2; return 1; }
    sleep 0.005
  done
  t1=$(now_ms)
  sleep 3
  echo "$((t1 - t0)) $(rss_mb "$pid")"
}
finish() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null || true; sleep 1; }

cpu_over() { # pid seconds → percent of a core
  local a b
  a=$(ticks "$1"); sleep "$2"; b=$(ticks "$1")
  awk -v d=$((b - a)) -v c="$clk" -v n="$2" 'BEGIN { printf "%.2f\n", d / c / n * 100 }'
}
wakeups_over() { # pid seconds → wake-ups a second (a thread that ends meanwhile is left out;
  # one that starts counts from 0)
  wakeups "$1" >"$work/before"; sleep "$2"; wakeups "$1" >"$work/after"
  awk -v n="$2" 'NR == FNR { a[$1] = $2; next } { d += $2 - a[$1] } END { printf "%.1f\n", d / n }' \
    "$work/before" "$work/after"
}
shot() { ffmpeg -loglevel error -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 -y "$1" || true; }

measure_startup() { # player → "startup_ms rss_mb"
  local result pid
  result=$(start_shown "$1"); pid=$(cat "$work/pid")
  finish "$pid"
  echo "$result"
}

measure_gst() { # → cpu percent
  local pid cpu
  gst-launch-1.0 -q playbin uri="file://$work/music.mp3" audio-sink=pulsesink >/dev/null 2>&1 &
  pid=$!
  sleep 5
  cpu=$(cpu_over "$pid" "$seconds")
  finish "$pid"
  echo "$cpu"
}

measure_playing() { # player → cpu percent
  local player=$1 pid cpu
  start_shown "$player" >/dev/null; pid=$(cat "$work/pid")
  "play_$player"
  sleep 5
  cpu=$(cpu_over "$pid" "$seconds")
  shot "/tmp/player-cpu-$player.png"
  finish "$pid"
  echo "$cpu"
}

# QOR through all its states in one run: "playing minimised tray  stopped_shown paused_shown
# paused_tray stopped_tray" (CPU % for the first three, wake-ups a second for the rest).
measure_qor_states() {
  local pid window playing minimised intray ps pt ss st
  start_shown qor >/dev/null; pid=$(cat "$work/pid")
  window=$(main_window "$pid")
  play_qor
  sleep 5
  playing=$(cpu_over "$pid" "$seconds")
  shot /tmp/player-cpu-qor.png
  xdotool windowminimize "$window"
  sleep 2
  minimised=$(cpu_over "$pid" "$seconds")
  "$qor" --home "$work/qor" # a second copy without a file brings it back
  sleep 2
  xdotool mousemove --window "$window" 278 17 click 1 # the tray button
  sleep 2
  intray=$(cpu_over "$pid" "$seconds")
  shot /tmp/player-cpu-qor-tray.png
  playerctl -p qorplayer pause
  sleep 2
  pt=$(wakeups_over "$pid" "$rest")
  playerctl -p qorplayer stop
  sleep 4 # the fade, then the stream's threads end
  st=$(wakeups_over "$pid" "$rest")
  "$qor" --home "$work/qor"
  sleep 2
  ss=$(wakeups_over "$pid" "$rest")
  playerctl -p qorplayer play
  sleep 2
  playerctl -p qorplayer pause
  sleep 2
  ps=$(wakeups_over "$pid" "$rest")
  finish "$pid"
  echo "$playing $minimised $intray $ss $ps $pt $st"
}

players=${PLAYERS:-qor qmmp audacious}
prepare
declare -A start rss cpu
for ((i = 0; i < runs; i++)); do
  for player in minimal $players; do
    read -r s m < <(measure_startup "$player")
    start[$player]+="$s " rss[$player]+="$m "
  done
  cpu[gst]+="$(measure_gst) "
  for player in $players; do
    if [[ $player == qor ]]; then
      read -r c mi tr ss ps pt st < <(measure_qor_states)
      cpu[qor]+="$c " cpu[qor-minimised]+="$mi " cpu[qor-tray]+="$tr "
      cpu[rest-stopped-shown]+="$ss " cpu[rest-paused-shown]+="$ps "
      cpu[rest-paused-tray]+="$pt " cpu[rest-stopped-tray]+="$st "
    else
      cpu[$player]+="$(measure_playing "$player") "
    fi
  done
done

median() { printf '%s\n' $1 | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r != "-" && r <= t) ? "met" : "not met" }'; }
lighter() { # cpu|start|rss → the smaller of the peers' medians among those measured
  local best="" p v
  for p in qmmp audacious; do
    case $1 in
      cpu) v=${cpu[$p]:-} ;;
      start) v=${start[$p]:-} ;;
      rss) v=${rss[$p]:-} ;;
    esac
    [[ -z $v ]] && continue
    v=$(median "$v")
    if [[ -z $best ]] || awk -v a="$v" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$v; fi
  done
  echo "${best:-0}"
}

echo "median of $runs runs, ${seconds} s each (all runs after the bar)"
printf '%-22s %10s | %s\n' "start-up ms" "" ""
for p in minimal $players; do printf '  %-20s %10s | %s\n' "$p" "$(median "${start[$p]}")" "${start[$p]}"; done
printf '%-22s %10s | %s\n' "RSS MB after start" "" ""
for p in minimal $players; do printf '  %-20s %10s | %s\n' "$p" "$(median "${rss[$p]}")" "${rss[$p]}"; done
printf '%-22s %10s | %s\n' "CPU % of a core" "" ""
for p in gst $players qor-minimised qor-tray; do
  [[ -n ${cpu[$p]:-} ]] && printf '  %-20s %10s | %s\n' "$p" "$(median "${cpu[$p]}")" "${cpu[$p]}"
done
printf '%-22s %10s | %s\n' "QOR wake-ups/s" "" ""
for p in rest-stopped-shown rest-paused-shown rest-stopped-tray rest-paused-tray; do
  [[ -n ${cpu[$p]:-} ]] && printf '  %-20s %10s | %s\n' "$p" "$(median "${cpu[$p]}")" "${cpu[$p]}"
done

[[ -z ${BENCH_MARKDOWN:-} || -z ${cpu[qor]:-} ]] && exit 0
{
  gst=$(median "${cpu[gst]}") q=$(median "${cpu[qor]}") peer=$(lighter cpu)
  echo "### CPU while playing"
  echo
  echo "Percent of one core, median of $runs interleaved runs of ${seconds} s; the same MP3 to a PulseAudio null sink under Xvfb, visualisation showing."
  echo
  echo "| what | CPU % | ratio | target | |"
  echo "|---|---|---|---|---|"
  for p in qmmp audacious; do
    [[ -n ${cpu[$p]:-} ]] && echo "| $p | $(median "${cpu[$p]}") | | | |"
  done
  echo "| gst-launch-1.0 playbin (floor) | $gst | | | |"
  r=$(ratio "$q" "$peer")
  echo "| QOR playing, shown | $q | $r of the lighter peer | ≤ 0.6 | $(verdict "$r" 0.6) |"
  for state in minimised tray; do
    v=$(median "${cpu[qor-$state]}") r=$(ratio "$v" "$gst")
    echo "| QOR playing, $state | $v | $r of the floor | ≤ 1.2 | $(verdict "$r" 1.2) |"
  done
  echo
  echo "### Start-up and memory"
  echo
  echo "From starting the program to its main window shown (QOR with ten restored playlists of 10,000 entries), and its RSS 3 s later; median of $runs interleaved runs."
  echo
  echo "| program | start-up ms | RSS MB |"
  echo "|---|---|---|"
  for p in minimal $players; do
    echo "| ${p/minimal/minimal Qt window (floor)} | $(median "${start[$p]}") | $(median "${rss[$p]}") |"
  done
  rs=$(ratio "$(median "${start[qor]}")" "$(median "${start[minimal]}")")
  rm_=$(ratio "$(median "${rss[qor]}")" "$(lighter rss)")
  echo
  echo "| measure | ratio | target | |"
  echo "|---|---|---|---|"
  echo "| QOR start-up / minimal window | $rs | ≤ 1.3 | $(verdict "$rs" 1.3) |"
  echo "| QOR RSS / lighter peer | $rm_ | ≤ 0.7 | $(verdict "$rm_" 0.7) |"
  echo
  echo "### At rest"
  echo
  echo "QOR's wake-ups a second (voluntary context switches of all its threads) over ${rest} s; median of $runs runs. Target: no periodic work (0; a stray event now and then stays under 0.5)."
  echo
  echo "| state | wake-ups/s | target | |"
  echo "|---|---|---|---|"
  for p in stopped-shown paused-shown stopped-tray paused-tray; do
    v=$(median "${cpu[rest-$p]}")
    echo "| ${p/-/, } | $v | < 0.5 | $(verdict "$v" 0.49) |"
  done
  echo
} >>"$BENCH_MARKDOWN"
