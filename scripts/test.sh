#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test tier.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== native build and tests"
cmake --workflow --preset native

echo "== sanitize build and tests (clang, AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake --workflow --preset sanitize

echo "== fuzzing, 45 seconds per target, a fixed seed so that a run can be repeated"
FUZZ_SEED=1 bash scripts/fuzz.sh 45

echo "== 32-bit Linux build and tests, under qemu-i386"
bash scripts/setup-linux32.sh
cmake --workflow --preset linux32

echo "== Windows builds and tests"
bash scripts/test-windows.sh

echo "== release: the Debian package and the Windows zip, built, installed and checked"
bash scripts/release.sh
python3 tests/release/test_release.py build/release
