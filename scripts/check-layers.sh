#!/usr/bin/env bash
# The layers: each folder below may include headers of its own and of the folders listed for
# it, nothing of a layer above. Exits non-zero, naming each include that runs up the layers.
#   scripts/check-layers.sh          check
#   scripts/check-layers.sh --graph  count the includes between folders, by direction
set -euo pipefail
cd "$(dirname "$0")/.."

# The sources of the checkout, new files not yet added included. Outside a git checkout there
# is no list to check: say so rather than pass.
git rev-parse --git-dir >/dev/null 2>&1 || {
  echo "layers: not a git checkout, nothing checked" >&2
  exit 2
}
sources() { git ls-files --cached --others --exclude-standard "$@"; }

# What each folder may use: the qor_layer(<target> <folder> <folders it may use>...) line of
# its CMakeLists.txt (on one line), the rule the build applies. A source folder without one
# fails.
declare -A allowed=()
while read -r _ folder used; do
  allowed[$folder]=$used
done < <(sed -n 's/^qor_layer(\([^)]*\))$/\1/p' ./*/CMakeLists.txt)

# Every include of a path with a folder: "<" or quotes, with or without blanks around the "#".
# Those whose folder is no layer of ours (<sys/stat.h>, <gst/gst.h>) are the system's.
includes() { grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][a-z.]+/' "$1" || true; }
# The folder an include line names: the first part of its path.
includedFolder() {
  local path=${1#*[\"<]}
  echo "${path%%/*}"
}

# "folder included-folder" for every include of a project header in the sources of a folder.
edges() {
  sources '*.cpp' '*.h' '*.inc' '*.def' |
    grep -v -e '^tests/' -e '^bench/' -e '^fuzz/' |
    while IFS= read -r file; do
      includes "$file" | while IFS= read -r line; do
        used=$(includedFolder "$line")
        if [[ -v allowed[$used] ]]; then echo "${file%%/*} $used"; fi
      done
    done
}

if [[ "${1:-}" == "--graph" ]]; then
  edges | awk '$1 != $2' | sort | uniq -c | sort -k2,2 -k3,3 |
    awk '{ printf "%-10s -> %-10s %5d\n", $2, $3, $1 }'
  exit 0
fi

status=0
for folder in $(sources '*.cpp' '*.h' '*.inc' '*.def' | grep / | cut -d/ -f1 | sort -u); do
  case "$folder" in tests | bench | fuzz) continue ;; esac
  if [[ ! -v allowed[$folder] ]]; then
    echo "$folder/: no layer: say what it may use with qor_layer() in $folder/CMakeLists.txt"
    status=1
  fi
done
for layer in "${!allowed[@]}"; do
  while IFS= read -r file; do
    while IFS= read -r line; do
      used=$(includedFolder "$line")
      # A path that climbs out of a folder could name any other.
      if [[ "$line" == *..* ]]; then
        echo "$file: includes a path that climbs folders: $line"
        status=1
      elif [[ -v allowed[$used] && "$used" != "$layer" && " ${allowed[$layer]} " != *" $used "* ]]; then
        echo "$file: includes $used, above $layer: $line"
        status=1
      fi
    done < <(includes "$file")
  done < <(sources "$layer/*.cpp" "$layer/*.h" "$layer/*.inc" "$layer/*.def")
done
if [[ $status -eq 0 ]]; then
  echo "layers: every include stays in its layer or below"
fi
exit $status
