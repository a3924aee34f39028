#!/usr/bin/env bash
# Checks that the C++ sources of src/ and tests/ are laid out as .clang-format says, without
# changing them: clang-format-14 --dry-run --Werror names every file and line it would change.
#
#   tests/format_check.sh          (from anywhere; exit status 1 when a file is not laid out)
#
# To lay out what you changed: clang-format-14 -i FILE...
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null || { echo "format_check: $format is needed (Debian: clang-format-14)" >&2; exit 1; }
cd "$top" || exit 1
# The files themselves, not git's list: a copy unpacked from a release archive has no repository.
files=$(find src tests -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
[ -n "$files" ] || { echo "format_check: no sources found under $top" >&2; exit 1; }
# shellcheck disable=SC2086
if ! "$format" --dry-run --Werror $files; then
  echo "format_check: the files above are not laid out as .clang-format says (clang-format-14 -i FILE)" >&2
  exit 1
fi
echo "format_check: $(echo "$files" | wc -l) files laid out as .clang-format says"
