#!/usr/bin/env bash
# The layers: each folder below may include headers of its own and of the folders listed for
# it, nothing of a layer above. Exits non-zero, naming each include that runs up the layers.
#   scripts/check-layers.sh          check
#   scripts/check-layers.sh --graph  count the includes between folders, by direction
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder that is a layer of its own may use. Folders not listed are not layers yet.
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
