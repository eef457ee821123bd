#!/usr/bin/env bash
# Starts the program from a build directory: run.sh BUILD [first word]
set -euo pipefail
build=$1; shift
if [[ -x "$build/quillow" ]]; then
  exec "$build/quillow" "$@"
fi
echo "The window program is not built yet; running the simulation tool on a default world."
exec "$build/tools/quillow-sim" --seed 1 --width 1024 --height 768 --cell-height 16 --cell-width 16 --ticks 1000
