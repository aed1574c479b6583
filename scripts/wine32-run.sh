#!/usr/bin/env bash
# Runs one 32-bit Windows program in the session that scripts/test-windows.sh started for the
# win32 build folder (TESSARIN_WIN32_WORK), with this process's streams and folder. The win32
# preset's tests run through it (CMAKE_CROSSCOMPILING_EMULATOR).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec /usr/bin/python3 "$root/scripts/wine32.py" run "${TESSARIN_WIN32_WORK:-$root/build/win32}" "$@"
