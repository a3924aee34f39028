#!/usr/bin/env bash
# Runs apt-get with a sources list of its own, so that packages or sources from a Debian suite the
# machine does not use can be fetched without touching the machine's own sources and lists.
#
#   scripts/private-apt.sh STATE_DIR 'SOURCES LINE' apt-get-arguments...
#
# STATE_DIR keeps the private lists between runs (updated when older than a day). Only downloads
# make sense here (`download`, `source --download-only`): nothing is installed.
set -euo pipefail
state=$1 line=$2
shift 2
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
echo "$line" >"$state/sources.list"
options=(-o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts=/dev/null
         -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache"
         -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq)
# The line is part of the state: a changed line needs fresh lists.
if [ "$(cat "$state/lists.line" 2>/dev/null)" != "$line" ] ||
   [ -z "$(find "$state/lists.line" -mtime -1 2>/dev/null)" ]; then
  apt-get "${options[@]}" update
  echo "$line" >"$state/lists.line"
fi
apt-get "${options[@]}" "$@"
