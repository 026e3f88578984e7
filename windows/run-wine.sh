#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine in kivo's test environment (see wine-env.sh).
# CMake uses it as the emulator for the cross-built test programs.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kivo_wine_env
exec wine "$@"
