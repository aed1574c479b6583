#!/usr/bin/env bash
# Runs every fuzz target of the sanitize build for SECONDS each (default 60), two at a time
# (FUZZ_JOBS), each on a fresh copy of its seed corpus, and fails when any of them finds a
# crash, a sanitizer report, a broken invariant or a hang. `scripts/fuzz.sh 600` is the
# longer run. Each run draws a fresh random seed unless FUZZ_SEED names one, so that a run
# can be repeated.
# Expects `cmake --build --preset sanitize` to have run.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/sanitize
work=$build/fuzz-runs
# The targets that convert whole files write files for every input: keep them in memory where
# possible.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

targets=()
for program in "$build"/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] && targets+=("${program##*/fuzz_}")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build: build the sanitize preset first" >&2
  exit 1
fi

# Runs one target on a fresh copy of its corpus; its report goes to $work/<target>/result,
# and a fault leaves $work/<target>/FAILED.
run_target() {
  local target=$1
  local corpus=$work/$target/corpus
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$target" ]; then
    cp fuzz/corpus/"$target"/* "$corpus"/
  fi
  local options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
                 -artifact_prefix="$work/$target/")
  if [ -n "${FUZZ_SEED:-}" ]; then
    options+=(-seed="$FUZZ_SEED")
  fi
  if [ -f "$build/fuzz_$target.dict" ]; then
    options+=(-dict="$build/fuzz_$target.dict")
  fi
  {
    echo "== fuzz_$target for ${seconds}s"
    if "$build/fuzz_$target" "${options[@]}" "$corpus" > "$work/$target/log" 2>&1; then
      grep -E '^(Done|stat::number_of_executed_units)' "$work/$target/log"
    else
      echo "fuzz_$target FAILED; the input that broke it is kept in $work/$target/:"
      tail -n 40 "$work/$target/log"
      touch "$work/$target/FAILED"
    fi
  } > "$work/$target/result"
}

# Two at a time, one per core: the targets are single-threaded.
jobs=${FUZZ_JOBS:-2}
running=0
for target in "${targets[@]}"; do
  rm -rf "$work/$target"
  mkdir -p "$work/$target"
  run_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=()
for target in "${targets[@]}"; do
  cat "$work/$target/result"
  [ -e "$work/$target/FAILED" ] && failed+=("$target")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no fault found"
