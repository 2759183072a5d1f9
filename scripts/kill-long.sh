#!/usr/bin/env bash
# Kills the player far more often than the tests can afford: the kill test
# (tests/e2e/kill_e2e_test.cpp) run for CYCLES kills (default 1000) from SEED (default the time),
# split over JOBS runs side by side, each under its own X server and with the next seed.
#
#   scripts/kill-long.sh [CYCLES] [SEED]        (environment: JOBS=2, BUILD_DIR=build)
#
# Prints the kills, the kills after which something was lost (must be 0), the longest time from
# a change to its copy and the longest cycle; exits non-zero when anything was lost or broken,
# keeping each run's log in the folder it names.
set -euo pipefail
cd "$(dirname "$0")/.."

cycles=${1:-1000}
seed=${2:-$(date +%s)}
jobs=${JOBS:-2}
build=${BUILD_DIR:-build}
[[ $cycles =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || {
  sed -n '6p' "$0" | sed 's/^#   /usage: /' >&2
  exit 2
}

if [[ $build == build ]]; then
  cmake --preset default >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target qor-player qor_kill_e2e_tests

logs=$(mktemp -d "${TMPDIR:-/tmp}/qor-kill-long.XXXXXX")
per_job=$(((cycles + jobs - 1) / jobs))
started=$(date +%s)
pids=()
# An interrupted run takes its tests (and their players and Xvfb) with it.
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for ((job = 0; job < jobs; job++)); do
  QOR_KILL_CYCLES=$per_job QOR_KILL_SEED=$((seed + job)) \
    "$build/bin/qor_kill_e2e_tests" --gtest_filter='KillTest.*' >"$logs/run$job.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done

# The test's "[ totals   ] key=value ..." lines, summed (times: the longest) over the runs.
{ grep -h '^\[ totals   \]' "$logs"/run*.log || true; } | awk -v seconds=$(($(date +%s) - started)) \
  -v seed="$seed" -v jobs="$jobs" '
  {
    for (i = 4; i <= NF; i++) {
      split($i, pair, "=")
      if (pair[1] ~ /^(tocopy|cycle|startup)$/) { if (pair[2] + 0 > t[pair[1]]) t[pair[1]] = pair[2] + 0 }
      else t[pair[1]] += pair[2]
    }
  }
  END {
    printf "kills: %d in %d s (%d runs from seed %s)\n", t["kills"], seconds, jobs, seed
    printf "  during the start %d, while a second copy handed over %d, while writing QOR.ini %d, the copy %d, a list %d\n", t["start"], t["handover"], t["ini"], t["copy"], t["list"]
    printf "  clean ends %d, second copies that found no player %d\n", t["clean"], t["strays"]
    printf "changes: %d, of them required at a kill: %d\n", t["changes"], t["required"]
    printf "kills that lost something: %d\n", t["lost"]
    printf "longest change-to-copy: %d ms, longest cycle: %d ms, longest start: %d ms\n", t["tocopy"], t["cycle"], t["startup"]
  }'
if ((failed)) || grep -q ' lost=[1-9]' "$logs"/run*.log; then
  echo "kill-long: something was lost or broken; logs in $logs" >&2
  exit 1
fi
rm -rf "$logs"
