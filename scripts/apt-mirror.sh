#!/usr/bin/env bash
# Prints the URI of the machine's own Debian archive that serves SUITE (default: bookworm), as
# its apt configuration names it: /etc/apt/sources.list and /etc/apt/sources.list.d/, in the
# one-line format (*.list) and in deb822 (*.sources). The scripts that fetch from a suite the
# machine does not use (sources, backports, a fresh Debian 12 root) use the machine's mirror
# rather than one of their own.
#
#   scripts/apt-mirror.sh [SUITE]      e.g. bookworm, bookworm-security
#
# The first enabled "deb" or "deb-src" entry listing SUITE with the component main wins. Fails,
# saying so, when no entry serves SUITE.
set -euo pipefail
suite=${1:-bookworm}
root=${HEARMAP_APT_ROOT:-}  # another root's configuration (the tests of this script)

one_line_entries() {  # file: "URI SUITE COMPONENTS..." for each deb or deb-src line
  sed -e 's/#.*//' "$1" | awk '
    $1 == "deb" || $1 == "deb-src" {
      i = 2
      if ($i ~ /^\[/) { while ($i !~ /\]$/ && i < NF) i++; i++ }  # [options]
      line = $i
      for (j = i + 1; j <= NF; j++) line = line " " $j
      print line
    }'
}

deb822_entries() {  # file: "URI SUITE COMPONENTS..." for each URI and suite of each stanza
  awk '
    function flush() {
      if (enabled && types ~ /(^| )deb(-src)?( |$)/)
        for (u = 1; u <= nuris; u++) for (s = 1; s <= nsuites; s++) print uris[u], suites[s], components
      types = ""; components = ""; nuris = 0; nsuites = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[^ \t]/ {
      key = tolower($1); sub(/:$/, "", key)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (key == "types") types = value
      else if (key == "uris") nuris = split(value, uris, /[ \t]+/)
      else if (key == "suites") nsuites = split(value, suites, /[ \t]+/)
      else if (key == "components") components = value
      else if (key == "enabled") enabled = (tolower(value) != "no")
    }
    END { flush() }' "$1"
}

{
  [ -f "$root/etc/apt/sources.list" ] && one_line_entries "$root/etc/apt/sources.list"
  for file in "$root"/etc/apt/sources.list.d/*.list; do [ -f "$file" ] && one_line_entries "$file"; done
  for file in "$root"/etc/apt/sources.list.d/*.sources; do [ -f "$file" ] && deb822_entries "$file"; done
  true
} | awk -v suite="$suite" '
  $2 == suite { for (i = 3; i <= NF; i++) if ($i == "main") { sub(/\/+$/, "", $1); print $1; found = 1; exit } }
  END { exit !found }' ||
  { echo "apt-mirror.sh: no Debian archive for $suite with main in this machine's apt sources" >&2; exit 1; }
