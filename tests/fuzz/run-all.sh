#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a few seconds each, seeded from the golden cases and the
# programs of the value matrix.
# Usage: run-all.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1; seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=$(mktemp -d); trap 'rm -rf "$seeds"' EXIT
# Numbered copies: folder cases all have a главный.код.
n=0
while IFS= read -r -d '' case_file; do
  n=$((n + 1)); cp "$case_file" "$seeds/$n.код"
done < <(find "$here/../golden" "$here/../../examples" -name '*.код' -print0)
# Every kind of value in every position, one program each.
python3 "$here/../values/matrix.py" --записать "$seeds"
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
