#!/usr/bin/env bash
# Makes this machine run the 32-bit Windows programs: 32-bit Wine in an i386 Debian 12 chroot,
# its i386 code run by qemu-i386 10 (Debian 12's qemu 7.2 crashes 32-bit Wine). Both are kept
# in /var/cache/tessarin/win32 (TESSARIN_WIN32_CACHE): qemu-i386 taken from Debian 13's
# qemu-user package (a static program, it runs here as it is), the chroot built once (about
# 12 minutes) with a Wine prefix ready, and kept as root.tar.gz beside it, so that a machine
# with the tarball only unpacks it. scripts/wine32.py runs the programs. Runs as root, as
# setup-linux32.sh does; safe to run again; fails with the reason where the machine refuses.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-win32: run as root: the chroot is built and entered with root's rights" >&2
  exit 1
fi
# Raised when the recipe below changes, so that a cached chroot of an older one is rebuilt.
recipe=1
cache=${TESSARIN_WIN32_CACHE:-/var/cache/tessarin/win32}
root=$cache/root
tarball=$cache/root-$recipe.tar.gz
mirror=http://deb.debian.org/debian
wine_uid=1000
mkdir -p "$cache"

missing=()
for p in debootstrap; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# qemu-i386 from Debian 13, through an apt configuration of its own: the system's sources
# stay as they are.
if [ ! -x "$cache/qemu-i386" ]; then
  echo "setup-win32: taking qemu-i386 from Debian 13's qemu-user" >&2
  apt_dir=$(mktemp -d)
  trap 'rm -rf "$apt_dir"' EXIT
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" >"$apt_dir/sources.list"
  touch "$apt_dir/status"
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
               -o "Dir::State::status=$apt_dir/status" -o APT::Architectures::=amd64
               -o APT::Sandbox::User=root -o Debug::NoLocking=1)
  apt-get "${apt_options[@]}" -qq update
  (cd "$apt_dir" && apt-get "${apt_options[@]}" -qq download qemu-user)
  dpkg-deb -x "$apt_dir"/qemu-user_*.deb "$apt_dir/extracted"
  install -m 755 "$apt_dir/extracted/usr/bin/qemu-i386" "$cache/qemu-i386.new"
  mv "$cache/qemu-i386.new" "$cache/qemu-i386"
  rm -rf "$apt_dir"
  trap - EXIT
fi
"$cache/qemu-i386" --version | head -n 1 >&2
# Before the long build: the kernel lets us register qemu-i386 in a namespace of our own.
python3 scripts/wine32.py check

in_chroot() { python3 scripts/wine32.py shell -- "$@"; }
as_wine_user() {
  in_chroot setpriv --reuid=$wine_uid --regid=$wine_uid --clear-groups \
    env HOME=/home/wine WINEPREFIX=/home/wine/.wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= "$@"
}

build_chroot() {
  local started=$SECONDS
  echo "setup-win32: building the i386 chroot with 32-bit Wine in $root (about 12 minutes, once)" >&2
  rm -rf "$root"
  # The first stage makes the device nodes, which only real root may.
  debootstrap --foreign --arch=i386 --variant=minbase bookworm "$root" "$mirror" >/dev/null
  in_chroot /debootstrap/debootstrap --second-stage >/dev/null
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  in_chroot apt-get -qq update
  in_chroot apt-get install -y -qq --no-install-recommends wine wine32 wine32-preloader fonts-wine >/dev/null
  in_chroot apt-get clean
  rm -rf "$root"/var/lib/apt/lists/*
  in_chroot useradd --create-home --home-dir /home/wine --uid $wine_uid --user-group wine
  # The prefix as the win64 tier's: Wine's own fonts (Debian's Wine 8 looks for them in a
  # folder that does not exist; the prefix's font folder is always searched), and Wine draws
  # the frames and title bars itself, as Xvfb has no window manager.
  as_wine_user wineboot --init >/dev/null 2>&1 || true
  as_wine_user wineserver -w
  if [ ! -e "$root/home/wine/.wine/system.reg" ]; then
    echo "setup-win32: wineboot made no prefix in the chroot" >&2
    exit 1
  fi
  as_wine_user sh -c 'ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"'
  as_wine_user wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  as_wine_user wineserver -w
  echo $recipe >"$root/.tessarin-recipe"
  tar -C "$root" -czf "$tarball.new" .
  mv "$tarball.new" "$tarball"
  echo "setup-win32: the chroot took $((SECONDS - started)) s; kept as $tarball" >&2
}

if [ "$(cat "$root/.tessarin-recipe" 2>/dev/null)" != "$recipe" ]; then
  if [ -e "$tarball" ]; then
    echo "setup-win32: unpacking the cached chroot $tarball" >&2
    rm -rf "$root"
    mkdir -p "$root"
    tar -C "$root" -xzf "$tarball"
  else
    build_chroot
  fi
fi

# The proof: the chroot's 32-bit Wine runs.
as_wine_user wine --version >&2 || {
  echo "setup-win32: 32-bit Wine does not run in the chroot $root" >&2
  exit 1
}
