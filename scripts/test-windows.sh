#!/usr/bin/env bash
# Builds the Windows programs and tests them, in Xvfb unless a display is set:
#  - win32, the product's own Release build: its PE files checked, and every test program
#    run under 32-bit Wine in an i386 chroot (scripts/setup-win32.sh), in one Wine session,
#    as an unprivileged user;
#  - win64, its 64-bit twin under wine64, for what the 32-bit run cannot do: 1 GiB of address
#    space for a large LZMA dictionary, and the window tests at native speed.
# Runs as root (the chroot is entered with root's rights). Expects what
# scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

win32=build/win32
# The unprivileged user that runs the win32 tests, and Wine in the chroot: the chroot's user.
tester=1000

source scripts/wine-env.sh
stop_all() {
  python3 scripts/wine32.py stop "$win32"
  wine_stop
}

echo "== win32 build, and its tests under 32-bit Wine (qemu-i386 10, an i386 Debian chroot)"
bash scripts/setup-win32.sh
cmake --preset win32
cmake --build --preset win32
wine_start
trap stop_all EXIT
# What the tests write as the tester: their scratch folders, ctest's records, the pictures.
mkdir -p "$win32/tmp" "$win32/Testing" "$win32/window-screenshots"
chown -R $tester:$tester "$win32/tmp" "$win32/Testing" "$win32/window-screenshots"
python3 scripts/wine32.py start "$win32" $tester
started=$SECONDS
setpriv --reuid=$tester --regid=$tester --clear-groups ctest --preset win32
echo "== win32 tests under 32-bit Wine took $((SECONDS - started)) s"

echo "== win64 build, and its tests under wine64"
cmake --workflow --preset win64

# The main window of both builds side by side, from the same prefix settings and fonts.
for bits in 32 64; do
  cp "build/win$bits/window-screenshots/main-window.bmp" "$win32/window-screenshots/main-window-win$bits.bmp"
done
differing=$(compare -metric AE "$win32/window-screenshots/main-window-win32.bmp" \
  "$win32/window-screenshots/main-window-win64.bmp" null: 2>&1 || true)
echo "== the main window of the 32-bit and the 64-bit build: $differing pixels differ"
