#!/usr/bin/env bash
# Walks a newcomer's path with the package scripts/package.sh made: installs it with apt,
# starts the player from its menu entry on a private X server and a user's folders of its
# own, quits it, removes the package and looks for anything it left. Needs root (or sudo)
# and changes this system: run it where qor-player is not otherwise installed.
#   scripts/check-package.sh [build-package/qor-player_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

if (($#)); then
  deb=$1
else
  debs=(build-package/qor-player_*.deb)
  deb=${debs[0]}
fi
[[ -f "$deb" ]] || {
  echo "check-package: no package $deb; make one with scripts/package.sh" >&2
  exit 1
}
deb=$(realpath "$deb")
if [[ $(dpkg-query -W -f='${Status}' qor-player 2>/dev/null || true) == "install ok installed" ]]; then
  echo "check-package: qor-player is installed already; remove it first" >&2
  exit 1
fi
# The private X server, its windows looked up, the private session bus, the menu entry's launch.
scripts/install-deps.sh --only xvfb xauth xdotool dbus-daemon libglib2.0-bin man-db
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d)
xvfb_pid="" player_pid="" installed=""
cleanup() {
  if [[ -n "$player_pid" ]]; then kill -KILL "$player_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [[ -n "$installed" ]]; then $sudo apt-get remove --purge -y -qq qor-player >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-package: FAILED: $*" >&2
  exit 1
}

echo "== apt install $deb"
installed=yes
$sudo apt-get install -y -q "$deb"
dpkg -L qor-player | sort >"$work/installed"
echo "== the manual page: $(man -w qor-player)"
echo "== $(qor-player --version | head -n 1)"

echo "== started from the menu entry"
# The first free display; Xvfb writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
mkdir -m 700 "$work/home" "$work/config" "$work/data" "$work/runtime"
# A machine without a sound server (a build machine) would stop the player at its start-up
# error box: the output is GStreamer's fakesink, as in the end-to-end tests.
player_env=(env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" LANG=C.UTF-8
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  QOR_AUDIO_SINK="fakesink sync=true")
# A private session bus: the player's MPRIS service and the launch never reach the real one.
"${player_env[@]}" dbus-run-session -- gio launch /usr/share/applications/qor-player.desktop
window=""
for _ in $(seq 100); do
  window=$(xdotool search --class qor-player 2>/dev/null | head -n 1) && [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || fail "no window of class qor-player"
player_pid=$(xdotool getwindowpid "$window")
echo "window $window, \"$(xdotool getwindowname "$window")\", pid $player_pid"
# The player stores its settings as it quits on SIGTERM.
kill -TERM "$player_pid"
for _ in $(seq 100); do
  kill -0 "$player_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$player_pid" 2>/dev/null && fail "still running 10 s after SIGTERM"
player_pid=""
[[ -s "$work/config/qor-player/QOR.ini" ]] || fail "no QOR.ini in XDG_CONFIG_HOME"
echo "QOR.ini written: $(wc -l <"$work/config/qor-player/QOR.ini") lines"

echo "== apt remove --purge"
$sudo apt-get remove --purge -y -q qor-player
installed=""
left=()
while read -r path; do
  # Folders the package shares with others stay.
  if [[ -e "$path" && ! -d "$path" ]] || [[ -d "$path" && "$path" == *qor-player* ]]; then
    left+=("$path")
  fi
done <"$work/installed"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
echo "nothing of the package left ($(wc -l <"$work/installed") paths checked)"
