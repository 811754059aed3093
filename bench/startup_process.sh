#!/usr/bin/env bash
# Start-up as a player sees it: from starting the program to its title window
# on the X server, for korimo and for a minimal Qt Widgets program, measured
# the same way (a fresh process each run, the window found by xdotool).
# Usage: bash bench/startup_process.sh [build dir] [runs]
set -u
build="${1:-build}"; runs="${2:-10}"
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$build" && pwd)"
[ -x "$build/korimo" ] && [ -x "$build/minimal_window" ] || { echo "build korimo and minimal_window first"; exit 1; }
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cp "$here"/data/* "$work"/
cat > "$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
# measure.sh NAME RUNS COMMAND...: prints the median ms to the window
name="$1"; runs="$2"; shift 2
times=()
for i in $(seq 1 "$runs"); do
  t0=$(date +%s%N)
  QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$@" >/dev/null 2>&1 & pid=$!
  # xdotool's own --sync waits in half seconds; ask every few milliseconds.
  until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s%N)
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  times+=($(( (t1 - t0) / 1000000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
INNER
cd "$work"
result=$(xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  m=\$(bash measure.sh 'minimal window' $runs '$build/minimal_window')
  g=\$(bash measure.sh '柚さん -Korimo- Ver.1.10' $runs '$build/korimo')
  echo \$m \$g")
read -r minimal game <<<"$result"
ratio=$(awk -v g="$game" -v m="$minimal" 'BEGIN { printf "%.2f", g / m }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0) ? "OK" : "OVER" }')
echo "start-up to the title window, median of $runs: korimo ${game} ms, minimal Qt window ${minimal} ms: x${ratio} (goal <= x2.0): ${verdict}"
