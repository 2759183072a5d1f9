#!/usr/bin/env bash
# Every side-by-side comparison in one run, written to docs/performance.md: importing a music
# library (cold and warm, beside TagLib and the block-read floor), a million-entry playlist,
# CPU while playing beside Qmmp, Audacious and gst-launch, start-up and memory beside a minimal
# Qt window and the peers, and wake-ups at rest. Each part is its own script in bench/, run
# here with BENCH_MARKDOWN set so that it appends its tables; this script adds the machine and
# the date. Not part of the tests: it takes a quiet machine and about an hour.
#
#   bench/compare.sh [OUTPUT]      (default docs/performance.md)
#   PARTS="playlist" bench/compare.sh /tmp/p.md   (a subset: import playlist player)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-docs/performance.md}
parts=${PARTS:-import playlist player}

scripts/install-deps.sh
sections=$(mktemp)
trap 'rm -f "$sections"' EXIT
export BENCH_MARKDOWN=$sections
# Screenshots of an earlier run must not pass for this one's.
rm -f /tmp/player-cpu-*.png

for part in $parts; do
  case $part in
    import) bench/cold-import.sh ;;
    playlist) bench/playlist-ops.sh ;;
    player) bench/player-cpu.sh ;;
    *) echo "compare: unknown part $part (import, playlist, player)" >&2 && exit 2 ;;
  esac
done

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "not installed"; }
{
  echo "# Performance"
  echo
  echo "Written by \`bench/compare.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'); every figure is a"
  echo "median of interleaved repetitions from this one run, the ratios against the other"
  echo "programs and the floors measured beside it. Lower times and CPU are better."
  echo
  echo "| machine | |"
  echo "|---|---|"
  echo "| processor | $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores |"
  echo "| memory | $(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) |"
  echo "| system | $(. /etc/os-release && echo "$PRETTY_NAME"), Linux $(uname -r) |"
  echo "| QOR Player | $(git describe --always --dirty 2>/dev/null || echo unknown) |"
  echo "| Qt, GStreamer, TagLib | $(version_of libqt6core6), $(version_of libgstreamer1.0-0), $(version_of libtag1v5) |"
  echo "| Qmmp, Audacious | $(version_of qmmp), $(version_of audacious) |"
  echo
  cat "$sections"
  # What each player showed while its CPU was measured: the same visible work for all.
  shots=()
  for player in qor qmmp audacious qor-tray; do
    [[ -f /tmp/player-cpu-$player.png ]] && shots+=("$player")
  done
  if ((${#shots[@]})); then
    mkdir -p "$(dirname "$output")/performance"
    echo
    echo "### Screenshots taken while the CPU was measured"
    echo
    for player in "${shots[@]}"; do
      cp "/tmp/player-cpu-$player.png" "$(dirname "$output")/performance/$player.png"
      echo "- $player: ![$player playing, what it shows](performance/$player.png)"
    done
  fi
} >"$output"
echo "compare: wrote $output"
