#!/usr/bin/env bash
# Runs every benchmark that `make bench` built, one after the other.
set -euo pipefail
build=$1
shopt -s nullglob
for bench in "$build"/bench/*; do
  [[ -x "$bench" && -f "$bench" ]] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
