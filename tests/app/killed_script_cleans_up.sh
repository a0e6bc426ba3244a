#!/bin/sh
# A scenario run killed by a signal (TERM, or KILL, which no handler sees) leaves no data folder behind.
game="$1"
top=$(mktemp -d) || exit 1
trap 'rm -rf "$top"' EXIT
# Twenty hours of virtual time: long enough to be still running when killed, however fast the frames go.
wait='{"do": "wait", "seconds": 3600}'
steps="$wait"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19; do steps="$steps, $wait"; done
printf '{"frame": 0.001, "steps": [%s]}' "$steps" > "$top/long.json"
for sig in TERM KILL; do
  mkdir "$top/tmp"
  TMPDIR="$top/tmp" "$game" script "$top/long.json" >/dev/null 2>&1 &
  pid=$!
  # Wait until the run has made its folder, then kill it.
  n=0
  while [ -z "$(ls "$top/tmp")" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
  [ -n "$(ls "$top/tmp")" ] || { echo "no data folder appeared"; exit 1; }
  sleep 0.3
  kill -s $sig $pid || { echo "the run ended before it was killed"; exit 1; }
  wait $pid 2>/dev/null
  n=0
  while [ -n "$(ls "$top/tmp")" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
  if [ -n "$(ls "$top/tmp")" ]; then echo "SIG$sig left $(ls "$top/tmp")"; exit 1; fi
  rmdir "$top/tmp"
done
