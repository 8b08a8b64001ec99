#!/usr/bin/env bash
# Installs what is missing, builds the game and its default data, and starts it in its
# game folder: in a real window when a display is there, on SDL's dummy driver otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL2_TESTS=OFF -DQEL2_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target qel2 gamedata
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
fi
cd build/game
exec ../qel2 "$@"
