#!/bin/sh
# Runs every harness for SECONDS on its committed corpus (new inputs go to a scratch folder, so the
# corpus in the repository stays as it is). A crash leaves its input in fuzz/crashes/ and fails the run.
# usage: fuzz/run.sh BUILD_DIR SECONDS [HARNESS...]
set -u
build="$1"
seconds="$2"
shift 2
here=$(cd "$(dirname "$0")" && pwd)
harnesses="$*"
[ -n "$harnesses" ] || harnesses=$(ls "$here/corpus")
mkdir -p "$here/crashes"
status=0
for h in $harnesses; do
  scratch=$(mktemp -d)
  # -rss_limit_mb: a document may take memory, but not without bound; -timeout: no input may hang.
  if "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$here/crashes/$h-" -print_final_stats=1 "$scratch" "$here/corpus/$h" \
      >"$scratch.log" 2>&1; then
    echo "$h: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch.log" | grep -o '[0-9]*$') runs, no crash"
  else
    echo "$h: FAILED"
    tail -40 "$scratch.log"
    status=1
  fi
  rm -rf "$scratch" "$scratch.log"
done
exit $status
