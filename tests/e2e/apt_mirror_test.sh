#!/usr/bin/env bash
# scripts/apt-mirror.sh reads the machine's apt sources in both formats: a table of small
# configurations and the mirror each must give for a suite (or none).
#   tests/e2e/apt_mirror_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
source_dir=$(cd "$2" && pwd)
root=$(mktemp -d /tmp/hearmap-apt-mirror-XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0

# case: name | suite | expected URI (empty: none) | sources.list | list.d/a.list | list.d/b.sources
check() {
  rm -rf "$root/etc" && mkdir -p "$root/etc/apt/sources.list.d"
  [ -n "$4" ] && printf "$4" >"$root/etc/apt/sources.list"
  [ -n "$5" ] && printf "$5" >"$root/etc/apt/sources.list.d/a.list"
  [ -n "$6" ] && printf "$6" >"$root/etc/apt/sources.list.d/b.sources"
  local got
  got=$(HEARMAP_APT_ROOT=$root "$source_dir/scripts/apt-mirror.sh" "$2" 2>/dev/null)
  [ "$got" = "$3" ] || { echo "FAIL: $1: got '$got', expected '$3'"; failures=$((failures + 1)); }
}
deb822='Types: deb deb-src\nURIs: http://a.example/debian/\nSuites: bookworm bookworm-updates\nComponents: main contrib\n\nTypes: deb\nURIs: http://s.example/debian-security\nSuites: bookworm-security\nComponents: main\n'
check "one-line, with options and a comment" bookworm http://m.example/debian \
  '# deb http://old.example/debian bookworm main\ndeb [arch=amd64 signed-by=/k.gpg] http://m.example/debian bookworm main\n' '' ''
check "one-line, only contrib for the suite" bookworm "" 'deb http://m.example/debian bookworm contrib\n' '' ''
check "a .list in sources.list.d" bookworm http://l.example/debian '' 'deb-src http://l.example/debian bookworm main\n' ''
check "deb822, the second suite of a stanza" bookworm-updates http://a.example/debian '' '' "$deb822"
check "deb822, the second stanza" bookworm-security http://s.example/debian-security '' '' "$deb822"
check "deb822, a disabled stanza" bookworm "" '' '' 'Types: deb\nURIs: http://x.example/debian\nSuites: bookworm\nComponents: main\nEnabled: no\n'
check "another distribution's suite only" bookworm "" 'deb https://packages.example/apt cloud-sdk-bookworm main\n' '' ''
check "no sources at all" bookworm "" '' '' ''
[ $failures -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
