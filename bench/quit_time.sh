#!/usr/bin/env bash
# How long the game takes to end once it quits (EndProgram), on the real sound
# back end (SDL's disk driver into /dev/null): while a tune plays, while an
# effect plays, and in the first 300 ms after start, while the sound library
# is still loading on its thread (quitting 0, 20, ... 300 ms after loading
# began). tests/programs/quit_probe prints the time just before it quits, and
# this script notes when the process has ended. Goal: under 100 ms.
# Usage: bash bench/quit_time.sh [build dir] [runs]
set -u
runs="${2:-20}"
source "$(dirname "$0")/prelude.sh"
bench_prepare "${1:-build}" quit_probe
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
for what in music effect start; do
  times=()
  for i in $(seq 1 "$runs"); do
    args=("$what")
    [ "$what" = start ] && args+=("$(( (i - 1) * 20 % 320 ))")
    out=$("$build/quit_probe" "$here/data" "${args[@]}" 2>/dev/null | tail -n 1)
    ended=$EPOCHREALTIME  # no process started to read the time
    times+=("$(awk -v a="${out#quitting }" -v b="${ended/./}" 'BEGIN { printf "%.1f", (b * 1000 - a) / 1e6 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g |
    awk -v what="$what" -v n="$runs" '{a[NR] = $1} END {
      label = what == "music" ? "while music plays" : what == "effect" ? "while an effect plays" : "in the first 300 ms"
      printf "quitting %s, %d runs: median %.1f ms, worst %.1f ms (goal < 100 ms): %s\n",
        label, n, a[int((NR + 1) / 2)], a[NR], a[NR] < 100 ? "OK" : "OVER" }'
done
