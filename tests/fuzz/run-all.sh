#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for a few seconds each, seeded from the golden cases and the
# programs of the value matrix, as many at once as there are cores (each fuzzer is one process on one core).
# Usage: run-all.sh BUILD_DIR SECONDS
# An input slower than 10 s (times PLOMA_TEST_TIME_SCALE, as every test limit) counts as a hang.
set -euo pipefail
build=$1; seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
slow=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import time_limits; print(max(1, round(time_limits.limit(10))))' "$here/..")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
seeds=$work/seeds; mkdir "$seeds"
# Numbered copies: folder cases all have a главный.код.
n=0
while IFS= read -r -d '' case_file; do
  n=$((n + 1)); cp "$case_file" "$seeds/$n.код"
done < <(find "$here/../golden" "$here/../../examples" -name '*.код' -print0)
# Every kind of value in every position, one program each.
python3 "$here/../values/matrix.py" --записать "$seeds"

fuzz() {
  local f=$1 name; name=$(basename "$1")
  mkdir "$work/$name"
  if "$f" -max_total_time="$seconds" -max_len=4096 -timeout="$slow" -rss_limit_mb=4096 "$work/$name" "$seeds" \
       >"$work/$name.log" 2>&1; then
    echo "fuzz: $name for ${seconds}s: ok"
  else
    echo "fuzz: $name for ${seconds}s: FAILED"; tail -n 60 "$work/$name.log"; return 1
  fi
}

status=0; running=0
for f in "$build"/fuzz/*; do
  [ -x "$f" ] || continue
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || status=1; running=$((running - 1))
  fi
  fuzz "$f" & running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1; running=$((running - 1))
done
exit $status
