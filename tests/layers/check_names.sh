#!/usr/bin/env bash
# Fails when a number many modules share is spelt outside its one header: a product file
# other than world/unittype.h defines a constant named after a unit type (a name of
# UnitTypeId, bare or as kKit..., k...Type, k...Unit, k...Id) holding a type number, or a
# `case` of net/netdispatch.cpp takes a bare number instead of a message type's name.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
header="$root/world/unittype.h"
names=$(sed -n '/^enum UnitTypeId/,/^};/p' "$header" | sed -n 's/^ *k\([A-Za-z0-9]*\) = [0-9]*,.*/\1/p' | paste -sd'|')
if [ -z "$names" ]; then
  echo "names: no UnitTypeId enumeration in world/unittype.h"
  exit 1
fi
status=0
# A constant (constexpr/const/static/#define or an enumerator) named after a type, whose
# value is a number from 0 to 141 or another type's name.
value='([0-9]|[1-9][0-9]|1[0-3][0-9]|14[01])\b|k('"$names"')\b'
name='k(Kit|Eco)?('"$names"')(Type|Unit|Id)?'
bad=$(cd "$root" && grep -rnE --include='*.h' --include='*.cpp' \
        -e '(constexpr|const)[^=;(]*[ ,]'"$name"'\s*=\s*('"$value"')' \
        -e '^\s*#\s*define\s+'"$name"'\s+('"$value"')' \
        -e '^\s*'"$name"'\s*=\s*('"$value"')\s*,' \
        platform VRK core world ai ui media net multiplayer session Setup programs 2>/dev/null |
      grep -v '^world/unittype\.h:' || true)
if [ -n "$bad" ]; then
  echo "names: a unit type number is defined outside world/unittype.h (use UnitTypeId's name):"
  echo "$bad"
  status=1
fi
if [ -f "$root/net/netdispatch.cpp" ]; then
  bare=$(grep -nE '\bcase\s+(0x[0-9A-Fa-f]+|[0-9]+)\s*:' "$root/net/netdispatch.cpp" || true)
  if [ -n "$bare" ]; then
    echo "names: net/netdispatch.cpp takes a message type as a bare number (name it in net/):"
    echo "$bare"
    status=1
  fi
fi
[ $status -eq 0 ] && echo "names: every unit type number and message type has its one name"
exit $status
