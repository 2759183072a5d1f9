#!/usr/bin/env bash
# The layers: each folder below may include headers of its own and of the folders listed for
# it, nothing of a layer above. Exits non-zero, naming each include that runs up the layers.
#   scripts/check-layers.sh          check
#   scripts/check-layers.sh --graph  count the includes between folders, by direction
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may use. A folder not listed is no layer, and fails the check.
declare -A allowed=(
  [formats]=""
  [core]="formats"
  [sound]="core"
  [skin]="core"
  [platform]="core"
  [playlist]="core formats"
  [playback]="core formats sound playlist"
  [options]="core"
  [widgets]="core skin"
  [ui]="core formats sound skin platform playlist playback options widgets"
  [app]="core formats sound skin platform playlist playback options widgets ui"
)

# "folder/included-folder" for every include of a project header in the sources of a folder.
edges() {
  git ls-files '*.cpp' '*.h' '*.inc' |
    grep -v -e '^tests/' -e '^bench/' -e '^fuzz/' |
    while IFS= read -r file; do
      sed -n 's/^#include "\([a-z]*\)\/.*/\1/p' "$file" | sed "s|^|${file%%/*} |"
    done
}

if [[ "${1:-}" == "--graph" ]]; then
  edges | awk '$1 != $2' | sort | uniq -c | sort -k2,2 -k3,3 |
    awk '{ printf "%-10s -> %-10s %5d\n", $2, $3, $1 }'
  exit 0
fi

status=0
for folder in $(git ls-files '*.cpp' '*.h' '*.inc' | grep / | cut -d/ -f1 | sort -u); do
  case "$folder" in tests | bench | fuzz) continue ;; esac
  if [[ ! -v allowed[$folder] ]]; then
    echo "$folder/: not a layer yet: say what it may use in $0"
    status=1
  fi
done
for layer in "${!allowed[@]}"; do
  while IFS= read -r file; do
    while IFS= read -r line; do
      used=${line#*\"}
      used=${used%%/*}
      [[ "$used" == "$layer" || " ${allowed[$layer]} " == *" $used "* ]] && continue
      echo "$file: includes $used, above $layer: ${line}"
      status=1
    done < <(grep -E '^#include "[a-z]+/' "$file" || true)
  done < <(git ls-files "$layer/*.cpp" "$layer/*.h" "$layer/*.inc")
done
if [[ $status -eq 0 ]]; then
  echo "layers: every include stays in its layer or below"
fi
exit $status
