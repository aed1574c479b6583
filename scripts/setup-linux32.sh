#!/usr/bin/env bash
# Makes this machine build and run the i386 Linux build: Debian's i386 libraries (multiarch),
# g++'s 32-bit support, and qemu-i386 registered with the kernel's binfmt_misc, so that i386
# programs start as any program does (the program tests start vbf2bin and the terminal form
# themselves). A kernel of x86_64 without 32-bit support runs them only that way. Safe to run
# again; fails with the reason where the machine refuses.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

packages=(g++-multilib qemu-user-static libgtest-dev:i386 libgmock-dev:i386 zlib1g-dev:i386 liblzma-dev:i386 libssl-dev:i386)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" || {
    echo "setup-linux32: cannot mount binfmt_misc at $binfmt: i386 programs cannot run here" >&2
    exit 1
  }
fi
if [ ! -e "$binfmt/qemu-i386" ]; then
  # An i386 ELF executable or shared object, whatever its OS/ABI byte; F: the interpreter is
  # opened now, so that it works inside any mount namespace.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" | $SUDO tee "$binfmt/register" >/dev/null || {
    echo "setup-linux32: the kernel refused to register qemu-i386 with binfmt_misc" >&2
    exit 1
  }
fi

# The proof: a 32-bit program runs.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main(void) { return sizeof(void*) == 4 ? 0 : 1; }\n' > "$probe/probe.c"
gcc -m32 "$probe/probe.c" -o "$probe/probe"
"$probe/probe" || {
  echo "setup-linux32: a 32-bit program does not run here, though qemu-i386 is registered" >&2
  exit 1
}
