#!/usr/bin/env bash
# Runs the command-line tools that write a file the user names into the cases where they fail
# their users: a file size limit (ulimit -f), an empty name, a pipe where the layer index goes.
# Prints one line per case, FAULT or HELD.      tool_output_faults.sh BUILD_TREE
set -u
tree=$(realpath "${1:?a build tree}")
source=$(dirname "$(realpath "$0")")/../../..
grid=$tree/clients/ui_controls/com/anagrid/gridengine/gridrender
sample=$source/clients/ui_controls/com/anagrid/gridengine/tool/sample.tsv
grv=$tree/platform/grvocx/grvtool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=$work

say() { printf '%-6s %s\n' "$1" "$2"; }

echo old >grid.png
(ulimit -f 10; "$grid" "$sample" grid.png grid.pdf >/dev/null 2>&1); status=$?
left=$(ls -A | grep -c 'partial~$')
[ "$status" -ge 128 ] || [ "$left" -gt 0 ] &&
  say FAULT "gridrender under ulimit -f: exit $status (a signal past 128), $left partial(s) left, no message" ||
  say HELD "gridrender under ulimit -f: exit $status"

"$grid" "$sample" "" grid.pdf >/dev/null 2>&1; status=$?
[ "$status" -ge 128 ] && say FAULT "gridrender with an empty file name: exit $status (aborted)" ||
  say HELD "gridrender with an empty file name: exit $status"

printf '0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n' >in.dxf
mkfifo plan.ndx
timeout 10 "$grv" import in.dxf plan >/dev/null 2>&1; status=$?
[ "$status" -eq 124 ] && say FAULT "grvtool import onto a base whose index is a pipe: hung ($(ls plan.dbf 2>/dev/null) left)" ||
  say HELD "grvtool import onto a base whose index is a pipe: exit $status"
