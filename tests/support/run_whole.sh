#!/usr/bin/env bash
# Runs a test program whole (its arguments passed on) in a fresh temporary folder that is
# removed afterwards, so that nothing it writes lands in the source or build tree.
set -euo pipefail
program=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qel2whole-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$program" "$@"
