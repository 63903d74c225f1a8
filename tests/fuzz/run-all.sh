#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a few seconds each, seeded from the golden cases.
# Usage: run-all.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1; seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=$(mktemp -d); trap 'rm -rf "$seeds"' EXIT
find "$here/../golden" "$here/../../examples" -name '*.код' -exec cp -t "$seeds" {} + 2>/dev/null || true
status=0
for f in "$build"/fuzz/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=$(mktemp -d)
  echo "fuzz: $name for ${seconds}s"
  if ! "$f" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 "$corpus" "$seeds" \
       >"$corpus.log" 2>&1; then
    tail -n 60 "$corpus.log"; status=1
  fi
  rm -rf "$corpus" "$corpus.log"
done
exit $status
