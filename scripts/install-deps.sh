#!/usr/bin/env bash
# Installs everything the build, the tests, the demo and the benchmarks need on a fresh
# Debian 12 machine, and the source of the Windows builds' liblzma. Safe to run again:
# what is already there is skipped.
set -euo pipefail

packages=(
  # native build and unit tests
  cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev zlib1g-dev liblzma-dev libisal-dev libssl-dev
  # fuzzing and sanitizers
  clang libclang-rt-14-dev valgrind
  # Windows builds and their tests under Wine in a virtual display
  mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 googletest
  libz-mingw-w64-dev
  wine wine64 fonts-wine xvfb x11-utils imagemagick
  # the Windows builds' liblzma, built from Debian's source package (fetch-xz-source.sh)
  dpkg-dev debian-archive-keyring xz-utils
  # benchmarks and program tests; srecord reads the Intel HEX and S-record outputs back
  hyperfine time python3 procps srecord
  # the signed files of the program tests are made with the openssl command
  openssl
  # the release: the Debian package's dependencies (dpkg-shlibdeps, in dpkg-dev above, and
  # file, which cpack runs), and the manual pages and bash completion that its tests look up
  file man-db bash-completion
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$(dirname "$0")/fetch-xz-source.sh"
