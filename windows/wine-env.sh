# Sourced by kivo.sh and the Windows test scripts: how this machine runs Windows programs.
#
# 32-bit programs (KIVO.SPI and its host) run in Debian's wine32. Some kernels are built without
# 32-bit support; there the same wine32 runs under qemu-i386, registered for 32-bit ELF files,
# with two adjustments (see kivo_wine_env). 64-bit programs (KIVO.SPH and its host) run in
# wine64, natively on any 64-bit kernel.
#
# Each word size has its own throw-away prefix outside the work tree. Wine under qemu is not
# dependable: now and then one of its processes crashes, and a start can hang for good. So the
# prefix is made once, before a test needs it, under a time limit, and made again from nothing
# when a start fails; and every run has a time limit and one more try.

# KIVO_WINE_CACHE moves the prefixes and the qemu preload; KIVO_WINEPREFIX and KIVO_WINEPREFIX64
# move one prefix each.
kivo_wine_cache="${KIVO_WINE_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/kivo}"
kivo_wine_binfmt=/proc/sys/fs/binfmt_misc/kivo-i386
kivo_wine_loader32=/usr/lib/wine/wine
kivo_wine_loader64=/usr/lib/wine/wine64
# Seconds. A first start takes about 40 s under qemu (the 64-bit prefix installs its 32-bit half
# there too) and under 10 s natively; a host run takes seconds.
kivo_wine_start_limit=${KIVO_WINE_START_LIMIT:-120}
kivo_wine_run_limit=${KIVO_WINE_RUN_LIMIT:-120}
kivo_wine_start_tries=4

# True when the 32-bit Wine loader starts (natively or through qemu).
kivo_wine_runs() {
  [ -x "$kivo_wine_loader32" ] && "$kivo_wine_loader32" --version >/dev/null 2>&1
}

# True when the 32-bit Wine loader runs only through our qemu registration.
kivo_wine_under_qemu() {
  [ -e "$kivo_wine_binfmt" ]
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
  dir="$kivo_wine_cache/preload"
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

# kivo_wine_env 32|64: the environment of every Wine run of that word size: its prefix, no
# display, no debug chatter, no debugger. Under qemu, for every 32-bit process (the 64-bit
# prefix starts some too): every processor feature qemu has (Wine's DLLs use more than qemu's
# default 32-bit model offers) and the NOREPLACE preload.
kivo_wine_env() {
  local bits=$1
  if ! command -v wine >/dev/null || ! kivo_wine_runs; then
    echo "kivo: cannot run 32-bit Windows programs here: need wine and wine32:i386" \
         "(and, on a kernel without 32-bit support, qemu-i386 registered by './kivo.sh setup' as root)" >&2
    return 1
  fi
  if [ "$bits" = 64 ]; then
    if [ ! -x "$kivo_wine_loader64" ]; then
      echo "kivo: cannot run 64-bit Windows programs here: need wine64 ('./kivo.sh setup' as root)" >&2
      return 1
    fi
    kivo_wine_loader=$kivo_wine_loader64
    export WINEPREFIX="${KIVO_WINEPREFIX64:-$kivo_wine_cache/wine-win64}" WINEARCH=win64
  else
    kivo_wine_loader=$kivo_wine_loader32
    export WINEPREFIX="${KIVO_WINEPREFIX:-$kivo_wine_cache/wine-win32}" WINEARCH=win32
  fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  export WINEDEBUG=-all
  # A crashed process would otherwise start Wine's debugger, which waits for a user forever.
  # Without it the crashed process just ends; a crash of a test program still fails through
  # its exit code. Menu entries and the .NET and HTML engines are of no use to a test, and each
  # process fewer that a first start runs under qemu is a chance fewer for it to hang.
  export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
  unset DISPLAY WAYLAND_DISPLAY
  if kivo_wine_under_qemu; then
    export QEMU_CPU=max
    kivo_wine_build_preload || { echo "kivo: cannot build the qemu preload" >&2; return 1; }
  fi
}

# The processes Wine started for the current prefix: those whose environment names the prefix
# and the loader that Wine gives its own. Under qemu a hung process can lose its server and
# then outlives `wineserver -k`.
kivo_wine_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    grep -qzxF "WINEPREFIX=$WINEPREFIX" "$environ" 2>/dev/null &&
      grep -qz '^WINELOADER=' "$environ" 2>/dev/null || continue
    pid=${environ#/proc/}
    echo "${pid%/environ}"
  done
}

# Ends every process of the current prefix, and only those: its own server kills its clients,
# and what is left of the prefix's processes is killed by its number.
kivo_wine_stop() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  # The server leaves once its clients are gone; waiting for it keeps the next start from
  # meeting a server on its way out.
  timeout 30 wineserver -w >/dev/null 2>&1 || true
  local left
  left=$(kivo_wine_processes)
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
}

# Wine's services end a few seconds after the last program of their prefix. Under qemu one of
# them sometimes hangs instead, and since it holds a pipe of the run, whoever reads the run's
# output (ctest) would wait for it forever.
kivo_wine_settle() {
  if timeout 20 wineserver -w >/dev/null 2>&1 && [ -z "$(kivo_wine_processes)" ]; then
    return 0
  fi
  echo "kivo: Wine's services in $WINEPREFIX did not end after the run; ended them" >&2
  kivo_wine_stop
}

# Wine writes .update-timestamp when it has made a prefix, before wineboot returns, and the
# registry when its server leaves; kivo marks the prefix ready when wineboot returned by itself
# and both files are in place.
kivo_wine_prefix_ready() {
  [ -f "$WINEPREFIX/.kivo-ready" ] && return 0
  local try log status
  log=$(mktemp)
  for ((try = 1; try <= kivo_wine_start_tries; ++try)); do
    kivo_wine_stop
    rm -rf "$WINEPREFIX"
    local started=$SECONDS
    status=0
    timeout -k 10 "$kivo_wine_start_limit" "$kivo_wine_loader" wineboot --init >"$log" 2>&1 ||
      status=$?
    # The services that wineboot started end by themselves a few seconds later, and the server
    # with them; under qemu one of them now and then hangs on its way out instead, which costs
    # the prefix nothing: the server, ended, still writes the registry.
    [ $status -ne 0 ] || kivo_wine_settle
    if [ $status -eq 0 ] && [ -s "$WINEPREFIX/.update-timestamp" ] &&
       [ -s "$WINEPREFIX/system.reg" ] &&
       [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
      touch "$WINEPREFIX/.kivo-ready"
      echo "kivo: made the $WINEARCH Wine prefix $WINEPREFIX in $((SECONDS - started)) s" \
           "(try $try)" >&2
      rm -f "$log"
      return 0
    fi
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
      echo "kivo: Wine's first start in $WINEPREFIX hung for ${kivo_wine_start_limit} s" \
           "(try $try of $kivo_wine_start_tries); its last words:" >&2
    else
      echo "kivo: Wine's first start in $WINEPREFIX failed with status $status" \
           "(try $try of $kivo_wine_start_tries); its last words:" >&2
    fi
    tail -n 5 "$log" | sed 's/^/  /' >&2
  done
  kivo_wine_stop
  rm -rf "$WINEPREFIX" "$log"
  echo "kivo: gave up making the $WINEARCH Wine prefix after $kivo_wine_start_tries tries;" \
       "Wine cannot start on this machine (see the lines above)" >&2
  return 1
}

# kivo_wine_run PROGRAM ARGS...: runs a Windows program in the current prefix under the run
# limit. A run that hangs ends the prefix's processes and is tried once more; its exit status
# is the program's otherwise.
kivo_wine_run() {
  kivo_wine_prefix_ready || return 1
  local try status
  for try in 1 2; do
    status=0
    timeout -k 10 "$kivo_wine_run_limit" "$kivo_wine_loader" "$@" || status=$?
    if [ $status -ne 124 ] && [ $status -ne 137 ]; then
      kivo_wine_settle
      return $status
    fi
    kivo_wine_stop
    echo "kivo: $(basename "$1") hung for ${kivo_wine_run_limit} s under Wine (try $try of 2)" >&2
  done
  echo "FAILED: $(basename "$1") hung twice under Wine; its prefix's processes were ended" >&2
  return 1
}
