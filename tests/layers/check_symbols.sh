#!/usr/bin/env bash
# Fails when a function or variable is defined in two of the inputs (objects, libraries and
# fakes) of one program's link: the linker would then take whichever body its search order
# meets first. Reads the link lines of the build's build.ninja; weak definitions (inline
# functions, templates, the [[gnu::weak]] hooks a test may replace) do not count.
# The pairs that stand in KNOWN_LIST (one "symbol in A and B" a line) are the fakes and
# placeholders still waiting for their owners: they are reported only when they are gone, so
# that the list can only shrink.
# Usage: check_symbols.sh BUILD_DIR [PROGRAMS_REGEX] [KNOWN_LIST]
set -euo pipefail
build=${1:?build folder}
programs=${2:-'^(qel2|setup|tests/[a-z0-9_/]+/tests_[a-z0-9_]+|bench/bench_[a-z0-9_]+)$'}
known=${3:-/dev/null}
known=$(cd "$(dirname "$known")" && pwd)/$(basename "$known")
cd "$build"
[ -f build.ninja ] || { echo "symbols: no build.ninja in $build"; exit 1; }
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
status=0
found=""
# One program per line: its name, then its linked objects and static libraries.
links=$(awk -v re="$programs" '
  /^build [^:]+: CXX_EXECUTABLE_LINKER/ {
    name = $2; sub(/:$/, "", name)
    if (name !~ re) { name = ""; next }
    line = ""
    for (i = 4; i <= NF && $i != "|" && $i != "||"; ++i) if ($i ~ /\.o$/) line = line " " $i
    next
  }
  name != "" && /^  LINK_LIBRARIES = / {
    for (i = 3; i <= NF; ++i) if ($i ~ /\.a$/ && $i !~ /^\//) line = line " " $i
    print name line
    name = ""
  }' build.ninja)
[ -n "$links" ] || { echo "symbols: no program matches $programs"; exit 1; }
# The strong definitions (text, data, bss and read-only data) of every input of any
# program, "symbol input" a line, from one nm over all of them in the inputs' sorted order.
all="$cache/definitions"
printf '%s\n' $(printf '%s\n' "$links" | cut -d' ' -f2- | tr ' ' '\n' | sort -u) |
  while read -r input; do [ -f "$input" ] && printf '%s\n' "$input"; done > "$cache/inputs" || true
( [ -s "$cache/inputs" ] && xargs nm -g --defined-only -A < "$cache/inputs" 2>/dev/null || true ) |
  awk 'NF >= 3 && $(NF-1) ~ /^[TDBR]$/ { input = $1; sub(/:.*/, "", input); print $NF " " input }' > "$all"
while read -r program inputs; do
  # (The sanitizer's __odr_asan twin of each global is the global's own.)
  twice=$(awk -v inputs="$inputs" '
            BEGIN { n = split(inputs, list, " "); for (i = 1; i <= n; ++i) linked[list[i]] = 1 }
            ($2 in linked) && $1 !~ /^__odr_asan/ {
              if (seen[$1] && seen[$1] != $2) print $1 " in " seen[$1] " and " $2; else seen[$1] = $2 }' "$all" |
          c++filt | sort -u)
  found+="$twice"$'\n'
  twice=$(printf '%s\n' "$twice" | grep -vxF -f <(grep -v '^#' "$known" || true) || true)
  if [ -n "$twice" ]; then
    echo "symbols: $program links two definitions of:"
    echo "$twice" | sed 's/^/  /'
    status=1
  fi
done <<< "$links"
gone=$(grep -v '^#' "$known" | grep -v '^$' | grep -vxF -f <(printf '%s' "$found" | grep -v '^$') || true)
if [ -n "$gone" ]; then
  echo "symbols: these no longer stand twice in any link; take them off $(basename "$known"):"
  echo "$gone" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "symbols: no program links a function or variable defined twice (but the listed ones)"
exit $status
