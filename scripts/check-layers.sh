#!/usr/bin/env bash
# The layers: each folder below may include headers of its own and of the folders listed for
# it, nothing of a layer above. Exits non-zero, naming each include that runs up the layers.
#   scripts/check-layers.sh          check
#   scripts/check-layers.sh --graph  count the includes between folders, by direction
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may use: the qor_layer(<target> <folder> <folders it may use>...) line of
# its CMakeLists.txt (on one line), the rule the build applies. A source folder without one
# fails.
declare -A allowed=()
while read -r _ folder used; do
  allowed[$folder]=$used
done < <(sed -n 's/^qor_layer(\([^)]*\))$/\1/p' */CMakeLists.txt)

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
    echo "$folder/: no layer: say what it may use with qor_layer() in $folder/CMakeLists.txt"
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
