#!/usr/bin/env bash
# Runs a Windows program of Hearmap's builds under wine: the emulator that ctest starts the
# cross-built tests with (CMAKE_CROSSCOMPILING_EMULATOR).
#   tests/windows/wine-run.sh 64|32 PROGRAM.exe ARGUMENTS...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
wine_env "$1"
shift
exec "$wine_loader" "$@"
