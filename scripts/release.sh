#!/usr/bin/env bash
# Builds the release artefacts into build/release/, each from a Release preset (release, win32):
#   tessarin_<version>_<arch>.deb  the Linux programs, their manual pages, bash completion and
#                                  documentation (cpack), dependencies from dpkg-shlibdeps
#   tessarin-<version>-win32.zip   the 32-bit Windows programs, README.txt and LICENSE.txt
# Each licence text ends with the notices of the libraries built into its programs, taken from
# Debian's copyright files of the packages they come from.
# usage: scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
out=build/release
mkdir -p "$out"
version=$(sed -n 's/^project(Tessarin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The licence, then each package's copyright file.
licence_with_notices() {
  cat LICENSE
  for package in "$@"; do
    printf '\n\n==== %s (Debian package %s)\n\n' "Third-party notice" "$package"
    cat "/usr/share/doc/$package/copyright"
  done
}

echo "== Debian package"
# CLI11 and nlohmann-json are compiled in, and GCC's C++ runtime is linked in statically.
licence_with_notices libcli11-dev nlohmann-json3-dev "gcc-$(gcc -dumpversion | cut -d. -f1)-base" \
  > "$out/linux-notices.txt"
cmake --preset release -DTESSARIN_THIRD_PARTY_NOTICES="$PWD/$out/linux-notices.txt" >/dev/null
cmake --build --preset release
rm -f "$out"/tessarin_*.deb "$out"/linux/tessarin_*.deb
(cd "$out/linux" && cpack -G DEB >/dev/null)
mv "$out"/linux/tessarin_*.deb "$out/"

echo "== Windows zip"
# The product's own preset, Release: the zip ships the programs that its static checks check.
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target tessarin vbf2bin vbfpack
# zlib, liblzma, the MinGW-w64 runtime and GCC's runtime are linked into the Windows programs.
licence_with_notices libcli11-dev nlohmann-json3-dev zlib1g-dev liblzma-dev mingw-w64-common gcc-mingw-w64-base \
  > "$out/windows-notices.txt"
python3 scripts/make_windows_zip.py --version "$version" --programs build/win32 \
  --readme dist/windows/README.txt --licence "$out/windows-notices.txt" --output "$out/tessarin-$version-win32.zip"

ls -l "$out"/*.deb "$out"/*.zip
