#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the inputs, and runs the benchmark sets: whole
# programs against cp (run.py), compressed inputs against xz and a plain LZSS decoder, and the
# library's LZSS encoder against the greedy one (compressed.py), and the inner steps against
# memcpy (inner_steps).
# usage: bench/run.sh [RUNS]
# Exit status 1 when a target of the program comparison is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BENCHMARKS=ON -DTESSARIN_TESTS=OFF >/dev/null
cmake --build build/bench

inputs=build/bench/inputs
python3 bench/make_inputs.py "$inputs" --compressed build/bench/bench/lzss_tools
status=0
python3 bench/run.py --vbf2bin build/bench/vbf2bin --floor build/bench/bench/steps_floor \
  --literal build/bench/bench/literal_vbf2bin --inputs "$inputs" --runs "$runs" || status=$?
python3 bench/compressed.py --vbf2bin build/bench/vbf2bin --lzss-tools build/bench/bench/lzss_tools \
  --inputs "$inputs" --runs "$runs" || status=$?
build/bench/bench/inner_steps --inputs="$inputs"
exit "$status"
