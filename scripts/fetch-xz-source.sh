#!/usr/bin/env bash
# Unpacks Debian 12's source package of xz-utils into build/deps/xz-utils, from which the
# Windows builds make their liblzma (Debian packages none for MinGW). apt fetches it from the
# Debian mirror this machine already uses and checks it against the archive's signed index;
# dpkg-source applies Debian's patches. Safe to run again: a tree unpacked whole is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

suite=bookworm
deps=$PWD/build/deps
target=$deps/xz-utils
if [ -e "$target/.unpacked" ]; then
  exit 0
fi

mirror=$(apt-get indextargets --format '$(REPO_URI)' "Release: $suite" 'Component: main' \
           'Identifier: Packages' | head -n 1)
if [ -z "$mirror" ]; then
  echo "fetch-xz-source: apt has no source of Debian $suite's main packages" >&2
  exit 1
fi

mkdir -p "$deps"
work=$(mktemp -d "$deps/xz-utils.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The machine's apt lists binary packages only. The source list gets lists and caches of
# its own, so the system's apt state is left as it was.
cat > "$work/deb-src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
apt_options=(
  -qq
  -o Dir::Etc::sourcelist="$work/deb-src.sources" -o Dir::Etc::sourceparts="$work/parts"
  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache"
  # The download folder is ours, not apt's sandbox user's.
  -o APT::Sandbox::User=root
)
apt-get "${apt_options[@]}" update
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only xz-utils >/dev/null)
# It warns that it cannot check the uploader's signature (that needs Debian's developer
# keyring); apt has checked every file against the signed index already.
if ! dpkg-source -x "$work"/download/xz-utils_*.dsc "$work/xz-utils" >"$work/unpack.log" 2>&1; then
  cat "$work/unpack.log" >&2
  exit 1
fi

touch "$work/xz-utils/.unpacked"
rm -rf "$target"
mv "$work/xz-utils" "$target"
echo "fetch-xz-source: xz-utils $(sed -n 's/^Version: //p' "$work"/download/xz-utils_*.dsc) unpacked in build/deps/xz-utils"
