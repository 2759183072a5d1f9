#!/usr/bin/env bash
# Fuzzes for longer than the tests can afford, then keeps what the run learnt: every input that
# reached new code is merged into fuzz/corpus/<target>/, which the tests replay on every run.
#
#   scripts/fuzz-long.sh [--minutes M] [--runs N] [--jobs J] [--no-build] [TARGET...]
#
# Each target (all by default; names as in fuzz/, e.g. mpeg or fuzz_mpeg) runs until N inputs
# (default 10000000) or M minutes (default 30, fractions allowed), whichever comes first, J
# targets at a time (default: one per processor). Ends with a table of what each run did, and
# exits non-zero when a fuzzer found something (its inputs and logs are kept in the reported
# folder) or failed to run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '5p' "$0" | sed 's/^#   /usage: /' >&2
  exit 2
}

minutes=30 runs=10000000 jobs=$(nproc) build=1 targets=()
while (($#)); do
  case $1 in
    --minutes) minutes=${2:?} && shift ;;
    --runs) runs=${2:?} && shift ;;
    --jobs) jobs=${2:?} && shift ;;
    --no-build) build=0 ;;
    -h | --help) usage ;;
    -*) echo "fuzz-long: unknown option $1" >&2 && usage ;;
    *) targets+=("${1#fuzz_}") ;;
  esac
  shift
done
[[ $minutes =~ ^[0-9]+(\.[0-9]+)?$ && $runs =~ ^[0-9]+$ && $jobs =~ ^[1-9][0-9]*$ ]] || usage
seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60 + 0.5); print (s < 1 ? 1 : s) }')

if ((build)); then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzzers
fi
if ((${#targets[@]} == 0)); then
  for fuzzer in build-fuzz/bin/fuzz_*; do targets+=("${fuzzer##*/fuzz_}"); done
fi
for name in "${targets[@]}"; do
  [[ -x build-fuzz/bin/fuzz_$name ]] || {
    echo "fuzz-long: no fuzzer build-fuzz/bin/fuzz_$name" >&2
    exit 2
  }
done

run=$(mktemp -d "${TMPDIR:-/tmp}/qor-fuzz-long.XXXXXX")
build-fuzz/bin/make_format_seeds "$run/seeds"
export run seconds runs

# One target: fuzz a copy of its kept corpus and the generated seeds, then merge back only the
# inputs that reach code neither of them reaches. The seeds are not copied into the kept corpus:
# the tests write them out anew on every run. Leaves one tab-separated result line.
fuzz_target() {
  set -uo pipefail
  local name=$1 fuzzer=build-fuzz/bin/fuzz_$1 kept=fuzz/corpus/$1
  local dir=$run/$1 before after start status=0 stats findings
  mkdir -p "$dir/corpus" "$dir/merged" "$dir/artifacts" "$kept"
  cp "$kept"/* "$run/seeds/$name"/* "$dir/corpus"/ 2>/dev/null || true
  cp "$dir/corpus"/* "$dir/merged"/ 2>/dev/null || true
  find "$dir/merged" -type f -printf '%f\n' | sort >"$dir/names"
  before=$(find "$kept" -type f | wc -l)

  start=$SECONDS
  # A parser that takes seconds over one small input is as much a finding as a crash.
  "$fuzzer" -runs="$runs" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  local elapsed=$((SECONDS - start))

  if ! "$fuzzer" -merge=1 -timeout=10 -artifact_prefix="$dir/artifacts/" \
    "$dir/merged" "$dir/corpus" >"$dir/merge.log" 2>&1; then
    echo "fuzz_$name: merge failed (see $dir/merge.log)" >&2
    ((status)) || status=1
  else
    # Merged inputs are named by their hash, so any name the folder did not start with is new.
    find "$dir/merged" -type f -printf '%f\n' | sort | comm -13 "$dir/names" - |
      while IFS= read -r file; do cp -n "$dir/merged/$file" "$kept/"; done
  fi
  after=$(find "$kept" -type f | wc -l)
  rm -rf "$dir/corpus" "$dir/merged" "$dir/names"

  stats=$(grep ' cov: ' "$dir/log" | tail -n 1 || true)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  if ((status != 0 && findings == 0)); then findings="failed"; fi
  printf '%s\t%s\t%s\t%s\t%s\t%s → %s\t%s\n' "fuzz_$name" \
    "$(grep -o 'number_of_executed_units: [0-9]*' "$dir/log" | cut -d' ' -f2 || echo '?')" \
    "$elapsed" "$(grep -o 'cov: [0-9]*' <<<"$stats" | cut -d' ' -f2 || echo '?')" \
    "$(grep -o 'ft: [0-9]*' <<<"$stats" | cut -d' ' -f2 || echo '?')" "$before" "$after" \
    "$findings" >"$dir/result"
  echo "fuzz_$name: done in ${elapsed}s, kept corpus $before → $after files, findings: $findings"
}
export -f fuzz_target

# The fuzzers run in their own process group, so an interrupted run stops all of them (and the
# merges' child processes) rather than leaving them to finish unseen.
stop() {
  trap - INT TERM HUP
  kill -TERM -- "-$workers" 2>/dev/null || true
  wait "$workers" 2>/dev/null || true
  echo "fuzz-long: interrupted; logs and findings so far in $run" >&2
  exit 130
}
echo "fuzz-long: ${#targets[@]} targets, up to $runs runs or ${seconds}s each, $jobs at a time," \
  "work in $run"
printf '%s\n' "${targets[@]}" >"$run/targets"
set -m
xargs -P "$jobs" -I{} -a "$run/targets" bash -c 'fuzz_target {}' &
workers=$!
set +m
trap stop INT TERM HUP
outcome=0
wait "$workers" || outcome=$?

{
  printf 'target\truns\tseconds\tcov\tft\tkept corpus\tfindings\n'
  for name in "${targets[@]}"; do
    cat "$run/$name/result" 2>/dev/null || printf 'fuzz_%s\t?\t?\t?\t?\t?\tfailed\n' "$name"
  done
} | column -t -s $'\t'

failed=()
for name in "${targets[@]}"; do
  if [[ ! -f $run/$name/result ]] || [[ $(cut -f7 "$run/$name/result") != 0 ]]; then
    failed+=("$name")
  fi
done
if ((${#failed[@]} == 0 && outcome == 0)); then
  rm -rf "$run"
  echo "fuzz-long: all clean; the kept corpora: $(find fuzz/corpus -type f | wc -l) files," \
    "$(du -sh --apparent-size fuzz/corpus | cut -f1)"
else
  echo "fuzz-long: findings or failures in: ${failed[*]:-?}; logs and inputs kept in $run" >&2
  for name in "${failed[@]}"; do
    find "$run/$name/artifacts" -type f -printf '  %p\n' 2>/dev/null || true
  done
  exit 1
fi
