#!/usr/bin/env bash
# Takes the pictures of each skin anew (the end-to-end test that makes them) and puts them in
# docs/screenshots/, where the README and the AppStream file show them from.
#   scripts/update-screenshots.sh [BUILD_DIR]     BUILD_DIR: a built tree, build/ by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [[ ! -x $build/bin/qor_e2e_tests ]]; then
  echo "no end-to-end tests in $build: build it first (cmake --build --preset default)" >&2
  exit 1
fi
# The test starts X servers of its own; a desktop session must not leak into it.
unset DISPLAY WAYLAND_DISPLAY QOR_HOME
# Only pictures this run took are copied: a test that matched nothing, was skipped or failed
# before its pictures must not leave an earlier run's in their place.
pictures=$build/test-artefacts/screenshots
rm -f "$pictures"/*.png
if ! ctest --test-dir "$build" --output-on-failure --no-tests=error \
  -R '^PlayerUnderX\.ScreenshotsOfEachSkin$'; then
  echo "the screenshot test failed: docs/screenshots/ left as it was" >&2
  exit 1
fi

mkdir -p docs/screenshots
for skin in dorvanstyle light; do
  picture=$pictures/$skin.png
  if [[ ! -f $picture ]]; then
    echo "the test took no $picture (was it skipped? Xvfb and xdotool are needed)" >&2
    exit 1
  fi
  # Pages that show them load every byte; a grab of two small windows stays far below this.
  if (($(stat -c %s "$picture") > 200 * 1024)); then
    echo "$picture is over 200 KB" >&2
    exit 1
  fi
  cp "$picture" "docs/screenshots/$skin.png.new"
  mv "docs/screenshots/$skin.png.new" "docs/screenshots/$skin.png"
  echo "docs/screenshots/$skin.png"
done
