# Sourced by kivo.sh and the Windows test scripts: how this machine runs 32-bit Windows
# programs. Normally that is Debian's wine32 on a kernel that runs 32-bit x86 code. Some
# kernels are built without 32-bit support; there the same wine32 runs under qemu-i386,
# registered for 32-bit ELF files, with two adjustments (see kivo_wine_env).

kivo_wine_prefix="${KIVO_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kivo/wine-win32}"
kivo_wine_binfmt=/proc/sys/fs/binfmt_misc/kivo-i386
kivo_wine_loader=/usr/lib/wine/wine

# True when the 32-bit Wine loader starts (natively or through qemu).
kivo_wine_runs() {
  [ -x "$kivo_wine_loader" ] && "$kivo_wine_loader" --version >/dev/null 2>&1
}

# Root only: lets a kernel without 32-bit support run 32-bit programs through qemu-i386.
# The registration lasts until the machine restarts; kivo.sh setup renews it.
kivo_wine_enable_qemu() {
  kivo_wine_runs && return 0
  [ -x /usr/bin/qemu-i386 ] && [ -x /usr/lib/wine/wineserver64 ] ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 \
      qemu-user wine64 </dev/null
  [ -e /proc/sys/fs/binfmt_misc/register ] ||
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  [ -e "$kivo_wine_binfmt" ] ||
    printf '%s' ':kivo-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' \
      > /proc/sys/fs/binfmt_misc/register
  kivo_wine_runs
}

# Builds the MAP_FIXED_NOREPLACE preload (qemu_noreplace.c) for both word sizes, once.
kivo_wine_build_preload() {
  local source dir
  source="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/qemu_noreplace.c"
  dir="$kivo_wine_prefix.preload"
  if [ ! -f "$dir/lib/i386-linux-gnu/libkivo-noreplace.so" ] ||
     [ "$source" -nt "$dir/lib/i386-linux-gnu/libkivo-noreplace.so" ]; then
    mkdir -p "$dir/lib/i386-linux-gnu" "$dir/lib/x86_64-linux-gnu"
    gcc -m32 -O2 -fPIC -ffreestanding -fno-stack-protector -nostdlib -c "$source" -o "$dir/i386.o" &&
      ld -m elf_i386 -shared -o "$dir/lib/i386-linux-gnu/libkivo-noreplace.so" "$dir/i386.o" &&
      gcc -O2 -fPIC -shared -o "$dir/lib/x86_64-linux-gnu/libkivo-noreplace.so" "$source" || return 1
  fi
  # $LIB is expanded by the dynamic loader of each process to its own word size's folder.
  export LD_PRELOAD="$dir/\$LIB/libkivo-noreplace.so"
}

# The environment of every Wine run: a throw-away 32-bit prefix outside the work tree, no
# display, no debug chatter. Under qemu: every processor feature qemu has (Wine's DLLs use
# more than qemu's default 32-bit model offers) and the NOREPLACE preload.
kivo_wine_env() {
  if ! command -v wine >/dev/null || ! kivo_wine_runs; then
    echo "kivo: cannot run 32-bit Windows programs here: need wine and wine32:i386" \
         "(and, on a kernel without 32-bit support, qemu-i386 registered by './kivo.sh setup' as root)" >&2
    return 1
  fi
  mkdir -p "$(dirname "$kivo_wine_prefix")"
  export WINEPREFIX="$kivo_wine_prefix" WINEARCH=win32 WINEDEBUG=-all
  # Under qemu one of Wine's own service processes now and then crashes while Wine starts up.
  # Wine's automatic debugger would then wait for a user forever and hang the test; without it
  # the crashed process just ends. A crash of a test program still fails through its exit code.
  export WINEDLLOVERRIDES="winedbg.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  if [ -e "$kivo_wine_binfmt" ]; then
    export QEMU_CPU=max
    kivo_wine_build_preload || { echo "kivo: cannot build the qemu preload" >&2; return 1; }
  fi
}
