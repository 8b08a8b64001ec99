#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. Layers, lowest first:
# platform, VRK, core, world; then ai and media (on world), ui (on those), net (on core),
# multiplayer (on all of these); then session on top; the
# installer (Setup) sits on platform and VRK; programs may include anything.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
declare -A allowed=(
  [platform]="platform"
  [VRK]="VRK platform"
  [core]="core VRK platform"
  [world]="world core VRK platform"
  [ai]="ai world core VRK platform"
  [ui]="ui media ai world core VRK platform"
  [media]="media world core VRK platform"
  [net]="net core VRK platform"
  [multiplayer]="multiplayer net ui media ai world core VRK platform"
  [session]="session multiplayer net media ui ai world core VRK platform"
  [Setup]="Setup VRK platform"
)
status=0
for layer in "${!allowed[@]}"; do
  [ -d "$root/$layer" ] || continue
  # One pass over the layer's includes: file, then the folder of the included header.
  bad=$(grep -rn --include='*.h' --include='*.cpp' '^#include "[^/"]*/' "$root/$layer" |
        awk -v ok=" ${allowed[$layer]} " -v root="$root/" '{
          file = $0; sub(/:.*/, "", file); sub(root, "", file)
          target = $0; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
          if (index(ok, " " target " ") == 0) print "layering: " file " includes a header of " target
        }' || true)
  if [ -n "$bad" ]; then
    echo "$bad"
    status=1
  fi
done
[ $status -eq 0 ] && echo "layering: every include points down"
exit $status
