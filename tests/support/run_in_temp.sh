#!/usr/bin/env bash
# Runs a program (its arguments passed on) in a fresh temporary folder, which also holds its
# single-instance locks, and removes the folder afterwards: nothing it writes lands in the
# source or build tree.
set -euo pipefail
program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qel2run-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_RUNTIME_DIR="$work"
"$program" "$@"
