#!/usr/bin/env bash
# Builds Hearmap and runs its whole test suite on this machine: the unit tests, the end-to-end
# tests (which start their own X server) and the sanitizer build. Installs what is missing first.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$top/scripts/setup.sh" test "$top/build"
cd "$top/build"
ctest --output-on-failure -j2 --timeout 600
