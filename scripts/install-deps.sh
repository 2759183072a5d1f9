#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the player.
# Quiet and quick when everything is already there.
#   scripts/install-deps.sh                 everything: build, run, test
#   scripts/install-deps.sh --build [PKG...]  only what building the player takes (the package's
#                                           build: none of the test services and tools), and PKG
#   scripts/install-deps.sh --only PKG...   just PKG
set -euo pipefail

mode=all
case ${1:-} in
--build | --only)
  mode=${1#--}
  shift
  ;;
esac
extra=("$@")

packages=()
[[ $mode == only ]] || packages+=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qtkeychain-qt6-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  libtag1-dev libzip-dev libserialport-dev libkissfft-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  scdoc librsvg2-bin # the manual page and the program icon's PNG sizes, made at build time
)
[[ $mode != all ]] || packages+=(
  clang clang-format libclang-rt-14-dev # the fuzz and format checks
  # run: GStreamer plugins for every format, output and stream the player handles
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-pulseaudio
  gstreamer1.0-pipewire timgm6mb-soundfont
  qt6-translations-l10n # Qt's own buttons and dialogs in the player's language
  iso-codes # the language names of the tag editor's lyrics page
  # test: real services, display and fixture generators
  gstreamer1.0-tools xvfb xauth xdotool x11-utils openbox trayer dbus-daemon playerctl icecast2 tinyproxy socat sox lame ffmpeg time
  desktop-file-utils xdg-utils libglib2.0-bin # the desktop entry checked and run (gio), the default applications asked
  openssl # certificates of the test HTTPS server
  appstream man-db # the installed form's AppStream file and manual page checked
)
packages+=("${extra[@]}")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
