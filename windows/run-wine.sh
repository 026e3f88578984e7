#!/usr/bin/env bash
# Runs a Windows program under Wine in kivo's test environment (see wine-env.sh), with the time
# limit and the one more try that every Wine run gets.
#   run-wine.sh 32|64 PROGRAM [ARGUMENT...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
kivo_wine_env "$1"
shift
kivo_wine_run "$@"
