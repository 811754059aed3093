#!/usr/bin/env bash
# Start-up as a player sees it: from starting the program to the moment the X
# server maps its title window, for korimo and for a minimal Qt Widgets
# program, in turn, measured the same way: screen_probe starts each and is told
# of the mapping by the server as it happens. (Polling for the window with
# xdotool adds some 40 ms of its own to both and makes the ratio look smaller.)
# With the repository's own build folder it also starts the game as a player
# does, through scripts/play, which first checks the build: the later start.
# Usage: bash bench/startup_process.sh [build dir] [runs]
set -u
build="${1:-build}"; runs="${2:-20}"
source "$(dirname "$0")/prelude.sh"
bench_prepare "$build" korimo minimal_window screen_probe
cp "$here"/data/* "$work"/
cat > "$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
# measure.sh BUILD RUNS [PLAY SCRIPT]: one start of each program per round;
# prints the medians.
build="$1"; runs="$2"; play="${3:-}"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
once() { "$build/screen_probe" start "$@" 2>/dev/null | sed -n 's/^median \([0-9.]*\).*/\1/p'; }
m=(); g=(); p=()
title='柚さん -Korimo- Ver.1.10'
for i in $(seq 1 "$runs"); do
  m+=("$(once 'minimal window' 1 "$build/minimal_window")")
  g+=("$(once "$title" 1 "$build/korimo")")
  [ -n "$play" ] && p+=("$(once "$title" 1 bash "$play")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "$(median "${m[@]}") $(median "${g[@]}") $( [ -n "$play" ] && median "${p[@]}")"
INNER
cd "$work"
play=""
if [ "$build" = "$here/build" ]; then
  cmake --build "$build" --target korimo >/dev/null  # up to date, as for a later start
  play="$here/scripts/play"
fi
result=$(xvfb-run -a -s "-screen 0 1024x768x24" bash measure.sh "$build" "$runs" "$play")
read -r minimal game viaplay <<<"$result"
ratio=$(awk -v g="$game" -v m="$minimal" 'BEGIN { printf "%.2f", g / m }')
echo "start-up to the title window mapped, median of $runs in turn: korimo ${game} ms, minimal Qt window ${minimal} ms: x${ratio}"
[ -n "$play" ] && echo "the same through scripts/play with nothing to build (a later start): ${viaplay} ms"
