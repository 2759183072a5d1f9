#!/usr/bin/env bash
# Builds the player and starts it; arguments go to the player (FILE, FILE /d, --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/bin/qor-player "$@"
