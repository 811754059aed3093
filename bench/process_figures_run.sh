#!/usr/bin/env bash
# The inside of process_figures.sh, run under Xvfb in a folder of its own.
# Usage: bash process_figures_run.sh BUILD DATA RUNS DRIVER
set -u
build="$1"; data="$2"; runs="$3"
title="柚さん -Korimo- Ver.1.10"
hz=$(getconf CLK_TCK)
source "$(dirname "$0")/prelude.sh"  # play_record
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER="$4" SDL_DISKAUDIOFILE=/dev/null

home="$PWD"
# fresh NAME: a data folder of the shipped files, made current.
fresh() { rm -rf "${home:?}/$1"; mkdir -p "$home/$1"; cp "$data"/* "$home/$1"/; cd "$home/$1"; }

# launch WINDOW PROGRAM: starts it here, with a home folder of its own; sets
# pid and startms (to its window on screen).
launch() {
  local t0 t1 i
  t0=$(date +%s%N)
  mkdir -p "$PWD/home"
  HOME="$PWD/home" "$2" >/dev/null 2>&1 & pid=$!
  for i in $(seq 1 2000); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && break; sleep 0.005; done
  t1=$(date +%s%N)
  startms=$(( (t1 - t0) / 1000000 ))
}
finish() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
# CPU ticks of the process and of any children it has waited for.
ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$pid/stat"; }
# cpu SECONDS: the process's CPU over the next SECONDS, in per cent of one core.
cpu() {
  local c0 c1 w0 w1
  c0=$(ticks); w0=$(date +%s%N)
  sleep "$1"
  c1=$(ticks); w1=$(date +%s%N)
  awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v hz="$hz" 'BEGIN { printf "%.2f", c / hz * 1e9 / w * 100 }'
}
hwm() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
# xrequests SECONDS: how often the game wrote to the X server over the next
# SECONDS (each write carries one request or a few; only the X connection
# writes with writev or sendmsg), seen by strace; "-" without strace.
xrequests() {
  command -v strace >/dev/null || { echo "-"; return; }
  timeout "$1" strace -f -e trace=writev,sendmsg -p "$pid" -o xtrace.txt 2>/dev/null
  grep -c 'writev(\|sendmsg(' xtrace.txt
}
focus() {
  local w
  w=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)
  [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null
  sleep 0.2
}
# stage N: from the title, choose stage N in the list and press PLAY.
choose() { focus; xdotool type --delay 40 "$1"; sleep 0.2; }
play() { xdotool key Return; }
# back to the title from the play screen.
totitle() { focus; xdotool key F8; sleep 1.5; }

declare -A v  # v[name]="value value ..." over the runs
note() { v[$1]="${v[$1]:-} $2"; }

for run in $(seq 1 "$runs"); do
  fresh minimal
  launch "minimal window" "$build/minimal_window"
  note start_minimal "$startms"; sleep 5; note cpu_minimal "$(cpu 30)"; note hwm_minimal "$(hwm)"; finish

  fresh quiet; play_record 0 1 1
  launch "$title" "$build/korimo"
  sleep 5; note cpu_quiet "$(cpu 30)"; note hwm_quiet "$(hwm)"
  note x_title "$(xrequests 10)"
  # The same game on stage 1, at rest; then with a key held down, which the
  # keyboard repeats every 40 ms.
  focus; play; sleep 5; note cpu_play_quiet "$(cpu 30)"
  note x_play "$(xrequests 10)"
  focus; xdotool keydown a; sleep 1; note cpu_key_held "$(cpu 10)"; note x_key_held "$(xrequests 10)"
  xdotool keyup a; finish

  fresh music; play_record 1 1 17
  launch "$title" "$build/korimo"
  sleep 5; note cpu_title_music "$(cpu 30)"; note hwm_title_music "$(hwm)"
  choose 17; c0=$(ticks); play; sleep 2.5; c1=$(ticks)
  note cpu_intro_music "$(awk -v c=$((c1 - c0)) -v hz="$hz" 'BEGIN { printf "%.1f", c / hz / 2.5 * 100 }')"
  sleep 1; note cpu_play_music "$(cpu 30)"
  totitle; choose 6; play; sleep 4; totitle; choose 1; play; sleep 4
  note hwm_stages_music "$(hwm)"; finish
  echo "run $run done" >&2
done

# Start-up alone, in turn: the minimal window, the game with music on and the
# game with music off.
fresh startoff; play_record 0 1 1
fresh starton; play_record 1 1 1
for i in $(seq 1 10); do
  launch "minimal window" "$build/minimal_window"; note pair_minimal "$startms"; finish
  launch "$title" "$build/korimo"; note pair_game "$startms"; finish
  cd "$home/startoff"
  launch "$title" "$build/korimo"; note pair_quiet "$startms"; finish
  cd "$home/starton"
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END { print a[int((NR + 1) / 2)] }'; }
range() { tr ' ' '\n' | grep -v '^$' | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
m() { echo "${v[$1]}" | median; }
r() { echo "${v[$1]}" | range; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "x%.2f", a / b }'; }
# pairs NAME: the median of NAME's start-ups over the minimal window's, pair by pair.
pairs() {
  paste <(echo "${v[$1]}" | tr ' ' '\n' | grep -v '^$') <(echo "${v[pair_minimal]}" | tr ' ' '\n' | grep -v '^$') |
    awk '{ print $1 / $2 }' | sort -g | awk '{a[NR] = $1} END { printf "x%.2f", a[int((NR + 1) / 2)] }'
}

echo
echo "Medians over $runs runs (range), SDL $SDL_AUDIODRIVER driver, against the minimal Qt window in the same run"
echo "| figure | game | minimal window | ratio or goal |"
echo "| --- | --- | --- | --- |"
echo "| CPU at the title, sound on, music off, 5-35 s | $(m cpu_quiet) % ($(r cpu_quiet)) | $(m cpu_minimal) % | goal <= 0.3 % |"
echo "| CPU on the play screen at rest (stage 1), sound on, music off, 30 s | $(m cpu_play_quiet) % ($(r cpu_play_quiet)) | | goal <= 0.3 % |"
echo "| writes to the X server in 10 s: title, play screen at rest, play screen with a key held | $(m x_title), $(m x_play), $(m x_key_held) | | goal: 0 at rest |"
echo "| CPU on the play screen with a key held (the keyboard repeats it every 40 ms), 10 s | $(m cpu_key_held) % ($(r cpu_key_held)) | | |"
echo "| CPU at the title while music plays, 5-35 s | $(m cpu_title_music) % ($(r cpu_title_music)) | | goal <= 1 % |"
echo "| CPU on the play screen while music plays, 30 s | $(m cpu_play_music) % ($(r cpu_play_music)) | | goal <= 1 % |"
echo "| CPU over a stage's intro (2.5 s from PLAY), music on | $(m cpu_intro_music) % ($(r cpu_intro_music)) | | goal <= 3 % |"
echo "| peak RSS at the title, music off | $(m hwm_quiet) MB | $(m hwm_minimal) MB | $(ratio "$(m hwm_quiet)" "$(m hwm_minimal)") (goal <= x1.5) |"
echo "| peak RSS at the title, music on | $(m hwm_title_music) MB | | $(ratio "$(m hwm_title_music)" "$(m hwm_minimal)") (goal <= x1.5) |"
echo "| peak RSS after three stages with music | $(m hwm_stages_music) MB | | $(ratio "$(m hwm_stages_music)" "$(m hwm_minimal)") (goal <= x2) |"
echo "| start-up to the title window, music on (10 in turn) | $(m pair_game) ms ($(r pair_game)) | $(m pair_minimal) ms ($(r pair_minimal)) | $(pairs pair_game) (goal <= x1.25) |"
echo "| start-up to the title window, music off (10 in turn) | $(m pair_quiet) ms ($(r pair_quiet)) | | $(pairs pair_quiet) (goal <= x1.25) |"
