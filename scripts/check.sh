#!/usr/bin/env bash
# The developer's quick loop: builds the native preset and runs its tests (unit, program,
# formats), a few minutes in all. scripts/test.sh runs every tier, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset native
