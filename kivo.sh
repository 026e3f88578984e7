#!/usr/bin/env bash
# kivo's one entry point for building and checking.
#   ./kivo.sh setup   install what is missing (Debian packages, when run as root)
#   ./kivo.sh build   Release build: build/release/kivo and build/release/libkivo.so
#   ./kivo.sh demo    Release build, then every demo cartridge rendered to out/*.png
#   ./kivo.sh bench   Release build, then bench/run.sh: the table of bench/RESULTS.md
#   ./kivo.sh test    everything: unit and golden tests, the same under ASan+UBSan, the
#                     threads test under ThreadSanitizer, a short pass of every fuzzer,
#                     the Windows builds of KIVO.SPI and KIVO.SPH and their host tests under Wine
#   ./kivo.sh package Release build, then the Debian packages
#                     out/{kivo,libkivo0,libkivo-dev,kivo-kde}_*.deb, checked by lintian; the
#                     Windows builds, then out/kivo-windows-VERSION.zip, the download for
#                     Windows, checked by windows/check-zip.py
#   ./kivo.sh fresh-check  what a new machine sees: a new clone of the committed work with new
#                     Wine prefixes runs './kivo.sh test', then the Windows stage twice more
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build ccache g++ clang libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev libcli11-dev cc65 pkg-config g++-mingw-w64-i686 g++-mingw-w64-x86-64
          dpkg-dev man-db valgrind python3 time libclang-rt-14-dev libarchive-dev lintian
          chromium bsdutils python3-gi gir1.2-gnomedesktop-3.0 shared-mime-info
          libkf5kio-dev qtbase5-dev kio-extras)
windows_packages=(wine wine32:i386 wine64)

apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=600 "$@" </dev/null
}

setup() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  local need_wine=0
  for package in "${windows_packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || need_wine=1
  done
  . windows/wine-env.sh
  if [ ${#missing[@]} -eq 0 ] && [ $need_wine -eq 0 ] && kivo_wine_runs; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing[@]} -eq 0 ] && [ $need_wine -eq 0 ]; then
      # Only the Windows tests need it; they fail on their own and say so.
      echo "kivo.sh: this kernel cannot run 32-bit programs; run './kivo.sh setup' as root to run Wine through qemu-i386" >&2
      return 0
    fi
    echo "kivo.sh: missing packages: ${missing[*]} ${windows_packages[*]}; run as root or install them" >&2
    return 1
  fi
  if [ ${#missing[@]} -ne 0 ]; then
    apt-get update -o DPkg::Lock::Timeout=600 || true
    apt_install "${missing[@]}"
  fi
  if [ $need_wine -eq 1 ]; then
    dpkg --add-architecture i386
    apt-get update -o DPkg::Lock::Timeout=600
    apt_install "${windows_packages[@]}"
  fi
  # Kernels built without 32-bit support run wine32 through qemu-i386 instead.
  kivo_wine_enable_qemu
}

build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

demo() {
  build release
  mkdir -p out
  local cart
  for cart in demo/*/*.pce demo/*/*.nes demo/*/*.gb demo/*/*.gbc demo/*/*.sgb demo/*/*.smc; do
    local name
    name=$(basename "$(dirname "$cart")")-$(basename "${cart%.*}")
    build/release/kivo "$cart" -o "out/$name.png"
  done
}

# What we hand out: the four Debian packages (libkivo0, libkivo-dev, kivo, kivo-kde), which
# lintian must pass without a single error or warning, and the zip for Windows users.
package() {
  build release
  build win32
  build win64
  mkdir -p out
  rm -f out/kivo_*.deb out/libkivo0_*.deb out/libkivo-dev_*.deb out/kivo-kde_*.deb
  cpack --config build/release/CPackConfig.cmake -B out
  rm -rf out/_CPack_Packages
  local debs=(out/kivo_*.deb out/libkivo0_*.deb out/libkivo-dev_*.deb out/kivo-kde_*.deb)
  if [ ! -e "${debs[3]}" ]; then
    echo "kivo.sh package: no kivo-kde package: the KDE plug-in was not built; run './kivo.sh setup' as root for KIO's development files (libkf5kio-dev)" >&2
    return 1
  fi
  local report status=0
  report=$(lintian --fail-on error,warning "${debs[@]}" 2>&1) || status=$?
  if [ $status -ne 0 ] || grep -qE '^[EW]: ' <<< "$report"; then
    echo "$report" >&2
    echo "kivo.sh package: lintian does not accept the packages (findings above)" >&2
    return 1
  fi
  local version zip
  version=$(sed -n 's/^project(kivo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  if [ -z "$version" ]; then
    echo "kivo.sh package: no 'project(kivo VERSION ...)' line in CMakeLists.txt to name the zip by" >&2
    return 1
  fi
  zip=out/kivo-windows-$version.zip
  rm -f out/kivo-windows-*.zip
  windows/make-zip.py "$zip" build/win32/KIVO.SPI build/win64/KIVO.SPH
  # The check runs here rather than in the release preset's tests, which build no Windows DLLs.
  if ! windows/check-zip.py "$zip"; then
    echo "kivo.sh package: $zip is not what Windows users should get (findings above)" >&2
    return 1
  fi
  ls "${debs[@]}" "$zip"
}

# The committed work in a new folder with new Wine prefixes (made from nothing, as on a fresh
# machine): the whole suite, then its Windows stage twice more, since Wine under qemu fails now
# and then rather than always. The folder is removed when all three pass and kept otherwise.
fresh_check() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kivo-fresh.XXXXXX")
  git clone --quiet "$PWD" "$dir/kivo"
  local status=0
  (
    export KIVO_WINE_CACHE="$dir/wine" KIVO_WINEPREFIX="$dir/wine/wine-win32" \
           KIVO_WINEPREFIX64="$dir/wine/wine-win64"
    cd "$dir/kivo"
    ./kivo.sh test
    local round
    for round in 2 3; do
      echo "kivo.sh fresh-check: the Windows stage, run $round of 3"
      windows/run-tests.sh
    done
    . windows/wine-env.sh
    for bits in 32 64; do (kivo_wine_env "$bits" && kivo_wine_stop); done
  ) || status=$?
  if [ $status -ne 0 ]; then
    echo "kivo.sh fresh-check: FAILED (status $status); the clone and its prefixes are in $dir" >&2
    return $status
  fi
  rm -rf "$dir"
  echo "kivo.sh fresh-check: a new clone with new Wine prefixes passed the suite and two more Windows runs"
}

run_tests() {
  local preset=$1
  build "$preset"
  ctest --preset "$preset"
}

case "${1:-}" in
  setup) setup ;;
  build) setup && build release ;;
  demo) setup && demo ;;
  bench) setup && build release && bench/run.sh ;;
  package) setup && package ;;
  fresh-check) setup && fresh_check ;;
  test)
    setup
    run_tests release
    run_tests asan
    run_tests tsan
    run_tests fuzz
    if [ -f windows/run-tests.sh ]; then windows/run-tests.sh; fi
    echo "kivo.sh test: all passed"
    ;;
  *)
    sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
