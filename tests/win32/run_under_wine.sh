#!/usr/bin/env bash
# Runs a Windows test program under wine, in a fresh prefix of its own, under
# Xvfb. Usage: run_under_wine.sh <wine64> <folder of the Windows build> <program.exe> [arguments...]
set -euo pipefail
wine=$1
cd "$2"
shift 2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/qrvn-wine-XXXXXX")
server=$(dirname "$wine")/wineserver
trap 'WINEPREFIX="$prefix" "$server" -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
# No debug chatter, and no offer to fetch the .NET or HTML engines.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# wine keeps its recycle bin in the desktop's trash: the tests get one of their own.
export XDG_DATA_HOME=$prefix/xdg-data
xvfb-run -a sh -c '"$0" wineboot -i >/dev/null 2>&1; exec "$0" "$@"' "$wine" "$@"
