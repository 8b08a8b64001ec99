#!/usr/bin/env bash
# Installs the system packages the project needs that this machine does not have yet.
# Debian 12; non-interactive; does nothing when everything is there.
set -euo pipefail
# ccache keeps compiled objects between builds; xvfb, x11-apps (xwd), x11-utils (xwininfo)
# and xdotool run the real-window tests under a virtual X server; libcairo2-dev draws the
# data set's art (linked into the data-set generators only).
packages=(g++ cmake ninja-build pkg-config libsdl2-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev clang zlib1g-dev xfonts-base ccache xvfb x11-apps x11-utils xdotool
          libcairo2-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
